// The recipients' statements rendered from the scope and the filter, run against a real
// database: the select and the status reset take exactly the same contacts.
#include "ComposeFixture.h"
#include "compose/FilterCondition.h"
#include "compose/RecipientQuery.h"
#include "data/DatabaseError.h"
#include "select/BirthdaySelection.h"

#include <QTest>

#include <algorithm>
#include <memory>

// Registers RecipientScope with Qt's meta-type system so QTest::addColumn and QFETCH can carry it
// as a data column.
Q_DECLARE_METATYPE(RecipientScope)

namespace {

// The expected reset statement without its condition: the renderings slot appends a newline and
// the WHERE clause. A contact it touches ends with SEND = 2, which resetIds reads back.
const QString resetSql = QStringLiteral("UPDATE CONTACTS\nSET SEND = 2, DATESEND = NULL, TIMESEND = NULL, "
                                        "PARTSEND = 0, FERROR = 0, IDMESSAGE = NULL");

// The parameter is taken by value and sorted ascending, so database rows compare with the expected
// lists whatever order the database returns them in.
QList<int> sorted(QList<int> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

} // namespace

class TestRecipientQuery : public QObject {
  Q_OBJECT
  std::unique_ptr<ComposeFixture> f;

  // The contacts whose status the last reset wrote.
  QList<int> resetIds() { return sorted(f->ids(QStringLiteral("SELECT ID FROM CONTACTS WHERE SEND = 2"))); }

private slots:
  // One fixture serves every slot and every data row. Group 1 holds contacts 1 and 2, and group 2
  // holds 3, 4 and 5. Two contacts are named Анна (2 and 4), and 2 and 3 share a 5 March birthday.
  // Contact 4 has no birthday, and no group 3 exists.
  void initTestCase() {
    f = std::make_unique<ComposeFixture>();
    f->addGroup(1, "Семья");
    f->addGroup(2, "Работа");
    f->addContact(1, 1, "+79001", "Иван", QDate(1980, 5, 17));
    f->addContact(2, 1, "+79002", "Анна", QDate(1990, 3, 5));
    f->addContact(3, 2, "+79003", "Пётр", QDate(1975, 3, 5));
    f->addContact(4, 2, "+79004", "Анна");
    f->addContact(5, 2, "+79005", "Глеб", QDate(2001, 5, 17));
  }
  void cleanupTestCase() { f.reset(); }

  // Each row gives a scope, a filter, the expected WHERE clause (empty for none) and the sorted
  // IDs that both statements must reach. The scopes follow the row names: all groups, one group
  // with its ID, both boxes, or neither.
  void renderings_data() {
    QTest::addColumn<RecipientScope>("scope");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QList<int>>("ids");
    const RecipientScope all{true, false, {}};
    const RecipientScope work{false, true, 2};
    const QString either = QStringLiteral("NAME = 'Иван' OR NAME = 'Анна'");
    // 5 March matches contacts 2 and 3, born in 1990 and 1975, so the condition ignores the year.
    const QString birthday = birthdayCondition(QDate(2024, 3, 5));
    QTest::newRow("all groups") << all << ""
                                << "" << QList<int>{1, 2, 3, 4, 5};
    // Even without a group the filter is wrapped in parentheses. Иван or Анна gives contacts 1, 2
    // and 4.
    QTest::newRow("all groups, filter") << all << either << "WHERE (" + either + ")" << QList<int>{1, 2, 4};
    QTest::newRow("group") << work << ""
                           << "WHERE IDGROUP = 2" << QList<int>{3, 4, 5};
    // The parentheses keep an OR of the filter inside the group.
    QTest::newRow("group, filter") << work << either << "WHERE IDGROUP = 2 AND (" + either + ")"
                                   << QList<int>{4};
    // With both flags set, only the group clause is rendered, so group 1 gives contacts 1 and 2.
    QTest::newRow("both boxes ticked: the group wins") << RecipientScope{true, true, 1} << ""
                                                       << "WHERE IDGROUP = 1" << QList<int>{1, 2};
    QTest::newRow("birthday, all groups")
        << all << birthday << "WHERE (" + birthday + ")" << QList<int>{2, 3};
    QTest::newRow("birthday in a group")
        << work << birthday << "WHERE IDGROUP = 2 AND (" + birthday + ")" << QList<int>{3};
    // The ')' inside the quoted literal does not close the wrapping parenthesis, so the filter is
    // accepted. No name in group 1 contains ')', and contact 5 is in group 2, so nothing matches.
    QTest::newRow("filter with a parenthesis in a literal")
        << RecipientScope{false, true, 1} << "NAME LIKE '%)%' OR ID = 5"
        << "WHERE IDGROUP = 1 AND (NAME LIKE '%)%' OR ID = 5)" << QList<int>{};
    // A group with no contacts still renders its clause and simply selects nothing.
    QTest::newRow("an empty group") << RecipientScope{false, true, 3} << ""
                                    << "WHERE IDGROUP = 3" << QList<int>{};
  }
  void renderings() {
    QFETCH(RecipientScope, scope);
    QFETCH(QString, filter);
    QFETCH(QString, where);
    QFETCH(QList<int>, ids);
    const RecipientQuery query(scope, filter);
    const QString select = query.select(QStringLiteral("ID"));
    QCOMPARE(select, where.isEmpty() ? QStringLiteral("SELECT ID FROM CONTACTS")
                                     : QStringLiteral("SELECT ID FROM CONTACTS ") + where);
    QCOMPARE(query.resetStatus(), where.isEmpty() ? resetSql : resetSql + u'\n' + where);
    QCOMPARE(sorted(f->ids(select)), ids);

    // Every contact is first set to SEND = 1, so resetIds counts only rows this reset wrote and
    // not rows left over from an earlier data row on the shared fixture.
    f->exec(QStringLiteral("UPDATE CONTACTS SET SEND = 1, IDMESSAGE = 7"));
    f->exec(query.resetStatus());
    QCOMPARE(resetIds(), ids);
    // The same scope and filter with COUNT(*) as the column must count exactly the rows the ID
    // select returned.
    const QVariant counted = ContactTable(f->db).scalar(query.select(QStringLiteral("COUNT(*)")));
    QCOMPARE(counted.toInt(), ids.size());

    // The count covers the whole scope, whatever the filter.
    QCOMPARE(query.wholeScope().select(QStringLiteral("ID")),
             RecipientQuery(scope).select(QStringLiteral("ID")));
  }

  // Neither box ticked: no statement at all, so running it fails.
  void noScopeRendersNothing() {
    const RecipientQuery none(RecipientScope{false, false, {}}, QStringLiteral("NAME = 'x'"));
    QCOMPARE(none.select(QStringLiteral("ID")), QString());
    QCOMPARE(none.resetStatus(), QString());
    // An empty statement cannot be executed, so exec raises DatabaseError.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, f->exec(none.resetStatus()));
  }

  // A group scope without a chosen group: the database refuses the statements rather than
  // taking every contact.
  void groupWithoutChoiceIsRefusedByTheDatabase() {
    // The group flag is set but the group ID is left empty.
    const RecipientQuery noGroup(RecipientScope{false, true, {}});
    QVERIFY_THROWS_EXCEPTION(DatabaseError, f->ids(noGroup.select(QStringLiteral("ID"))));
    // Marking every contact first means an empty resetIds afterwards shows that the failed reset
    // wrote no row.
    f->exec(QStringLiteral("UPDATE CONTACTS SET SEND = 1"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, f->exec(noGroup.resetStatus()));
    QCOMPARE(resetIds(), QList<int>{});
  }

  // A filter that could reach past its parentheses makes no query, whatever the scope.
  void refusedFilterMakesNoQuery() {
    // The filter "1 = 1) OR (1 = 1" would close the wrapping parenthesis and OR in every contact.
    // The constructor throws for each of the three scopes, including the no-scope one that would
    // otherwise render nothing.
    for (const RecipientScope &scope :
         {RecipientScope{}, RecipientScope{false, true, 1}, RecipientScope{false, false, {}}})
      QVERIFY_THROWS_EXCEPTION(FilterConditionError,
                               RecipientQuery(scope, QStringLiteral("1 = 1) OR (1 = 1")));
  }

  void firstContact() {
    QCOMPARE(firstContactQuery(QStringLiteral("ID, NAME")),
             QStringLiteral("SELECT FIRST 1 ID, NAME FROM CONTACTS"));
    // The fixture holds five contacts, and FIRST 1 must still return exactly one.
    QCOMPARE(f->ids(firstContactQuery(QStringLiteral("ID"))).size(), 1);
  }
};

// Creates a QCoreApplication without a GUI and runs the private slots in declaration order.
QTEST_GUILESS_MAIN(TestRecipientQuery)
#include "test_recipient_query.moc"
