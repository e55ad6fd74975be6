// The data module against a real embedded database: opening, the data sets, master and
// detail, editing states and row events.
#include "support/TestDatabase.h"

#include "data/DatabaseError.h"
#include "data/DbSettings.h"
#include "data/Query.h"
#include "data/TDModule.h"

#include <QFile>
#include <QTest>

#include <algorithm>

namespace {
// Calls fetchAll before reading rowCount, so the loop reads every row of the result, then collects
// the named field of each row as text, in data-set order.
QStringList columnValues(DataSet &ds, const QString &field) {
  QStringList out;
  ds.fetchAll();
  for (int row = 0; row < ds.rowCount(); ++row)
    out << ds.value(row, ds.fieldIndex(field)).toString();
  return out;
}

// Runs sql in a new transaction on the module's KyvBase attachment and returns the first column of
// the first result row as an int, for single-value queries such as select count(*).
int count(TDModule &m, const QString &sql) {
  Transaction tr(m.KyvBase);
  Query q(tr, sql);
  q.execute();
  return q.value(0).toInt();
}

// The seven data sets the module opens; the tests check each one's state after a successful or
// failed open.
QList<DataSet *> allDataSets(TDModule &m) {
  return {&m.IBGroups, &m.IBContacts, &m.IBFields, &m.IBTemplate, &m.IBOptions, &m.IBOper, &m.IBFilter};
}

// As the confirmed group and contact dialogs do: post, then commit-retaining.
void addGroup(TDModule &m, const QString &name, int contacts) {
  // Appending the group makes it the current group, so the contacts appended below take its ID.
  m.IBGroups.append();
  m.IBGroups.setValue("NAME", name);
  m.IBGroups.post();
  m.IBTrGroups.commitRetaining();
  for (int i = 0; i < contacts; ++i) {
    m.IBContacts.append();
    // Contact names are the group name and an index: addGroup(m, "A", 3) adds A-0, A-1 and A-2.
    m.IBContacts.setValue("NAME", QStringLiteral("%1-%2").arg(name).arg(i));
    m.IBContacts.post();
    m.IBTrContacts.commitRetaining();
  }
}
} // namespace

// Each test that needs data calls openModule; cleanup runs after every test function and data row.
class TestDataModule : public QObject {
  Q_OBJECT

  std::unique_ptr<TestDatabase> db;
  std::unique_ptr<TDModule> m;

  // demo picks a database with the demo group and its five contacts, or an empty one; the location
  // is registered as the DBName setting before the module is built, because open takes its
  // location from that setting.
  void openModule(bool demo) {
    db = std::make_unique<TestDatabase>(demo);
    db->registerAsDbName();
    m = std::make_unique<TDModule>();
    m->open();
  }

private slots:
  // The module is released before the database it is attached to, then the setting is cleared so a
  // later test does not inherit this test's location.
  void cleanup() {
    m.reset();
    db.reset();
    TestDatabase::clearDbName();
  }

  // Three locations that give no usable database: no setting at all, a path that does not exist,
  // and a file that exists but is an SQL script.
  void openingFailsWithTheClientsText_data() {
    QTest::addColumn<QString>("location");
    QTest::newRow("no DBName") << QString();
    QTest::newRow("missing file") << QStringLiteral("/nonexistent-folder/KYV.FDB");
    QTest::newRow("not a database") << QString::fromLocal8Bit(qgetenv("BL_SOURCE_DIR")) + "/db/schema.sql";
  }
  void openingFailsWithTheClientsText() {
    QFETCH(QString, location);
    if (location.isEmpty())
      TestDatabase::clearDbName();
    else
      setDbNameSetting(location);
    // The expected text is whatever a direct Attachment open of the same location throws, so the
    // comparison uses the client library's own message rather than fixed wording.
    QString clientText;
    try {
      Attachment direct;
      direct.open(location);
    } catch (const DatabaseError &e) {
      clientText = e.text();
    }
    QVERIFY(!clientText.isEmpty());

    // A failed open must leave the attachment closed and every data set Inactive.
    TDModule module;
    try {
      module.open();
      QFAIL("opened");
    } catch (const DatabaseError &e) {
      QCOMPARE(e.text(), clientText);
    }
    QVERIFY(!module.KyvBase.isOpen());
    for (DataSet *ds : allDataSets(module))
      QCOMPARE(ds->state(), DataSet::State::Inactive);
  }

  // The demo database's reference rows: twelve field descriptors in key order, five operators, one
  // options row of 38 columns, one group with five contacts, and empty template and filter sets.
  void opensEveryDataSetWithTheReferenceRows() {
    openModule(true);
    for (DataSet *ds : allDataSets(*m))
      QCOMPARE(ds->state(), DataSet::State::Browse);
    QCOMPARE(columnValues(m->IBFields, "NAMEDS"),
             QStringList({"PHONE", "NAME", "BIRTHDATE", "DFIELD", "EFIELD", "FFIELD", "GFIELD", "SEND",
                          "DATESEND", "TIMESEND", "PARTSEND", "FERROR"}));
    QCOMPARE(columnValues(m->IBFields, "FORTEMP").first(), QStringLiteral("[TEL]"));
    QCOMPARE(columnValues(m->IBOper, "NAME"),
             QStringList({"opEqual", "opNotEqual", "opContains", "opGreater", "opLess"}));
    QCOMPARE(m->IBOptions.rowCount(), 1);
    QCOMPARE(m->IBOptions.value("COMRATE").toInt(), 57600);
    QCOMPARE(m->IBOptions.fieldCount(), 38);
    QCOMPARE(m->IBOptions.value("INFLIGHT").toInt(), 16); // the seed row writes out the defaults
    QCOMPARE(m->IBOptions.value("RATECAP").toInt(), 0);
    QCOMPARE(columnValues(m->IBGroups, "NAME"), QStringList({QStringLiteral("Демо")}));
    QCOMPARE(m->IBContacts.rowCount(), 5);
    QCOMPARE(m->IBContacts.fieldCount(), 15);
    QCOMPARE(m->IBContacts.fields()[0].name, QStringLiteral("PHONE"));
    QCOMPARE(m->IBContacts.value("NAME").toString(), QStringLiteral("Иван Петров"));
    QCOMPARE(m->IBContacts.value("BIRTHDATE").toDate(), QDate(1985, 3, 14));
    // Declared column sizes: 20 for PHONE and 100 for group NAME, the limit that the 101-character
    // row of failedPostKeepsTheRowInItsMode exceeds.
    QCOMPARE(m->IBContacts.fieldLength("PHONE"), 20);
    QCOMPARE(m->IBGroups.fieldLength("NAME"), 100);
    QCOMPARE(m->IBTemplate.rowCount(), 0);
    QCOMPARE(m->IBFilter.rowCount(), 0);
  }

  // The texts of every statement the data sets run, kept in golden/datamodule_statements.sql.
  void statementTextsMatchTheGoldenFile() {
    // No open is needed: the statement texts come from the data sets of a module that never
    // attaches.
    TDModule module;
    const QList<std::pair<const char *, DataSet *>> sets{
        {"IBGroups", &module.IBGroups},   {"IBContacts", &module.IBContacts},
        {"IBFields", &module.IBFields},   {"IBTemplate", &module.IBTemplate},
        {"IBOptions", &module.IBOptions}, {"IBOper", &module.IBOper},
        {"IBFilter", &module.IBFilter}};
    QString text;
    for (const auto &[name, ds] : sets) {
      // Each set adds five blocks in this order, select, insert, modify, delete and refresh, each
      // headed by a -- line and ended by a semicolon, and the sets follow the order of the list;
      // the whole text must equal the golden file.
      text += QStringLiteral("-- %1 select\n%2;\n").arg(name, ds->selectSql());
      text += QStringLiteral("-- %1 insert\n%2;\n").arg(name, ds->insertSql());
      text += QStringLiteral("-- %1 modify\n%2;\n").arg(name, ds->modifySql());
      text += QStringLiteral("-- %1 delete\n%2;\n").arg(name, ds->deleteSql());
      text += QStringLiteral("-- %1 refresh\n%2;\n").arg(name, ds->refreshSql());
    }
    QFile golden(QFINDTESTDATA("golden/datamodule_statements.sql"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    QCOMPARE(text, QString::fromUtf8(golden.readAll()));
  }

  void contactsFollowTheCurrentGroup() {
    openModule(false);
    // With no groups the contacts set is still open, holding no rows.
    QVERIFY(m->IBGroups.isEmpty());
    QVERIFY(m->IBContacts.isOpen());
    QVERIFY(m->IBContacts.isEmpty()); // no group, no contacts
    addGroup(*m, "A", 3);
    addGroup(*m, "B", 0);
    addGroup(*m, "C", 2);
    // Contact counts indexed by group row, matching the addGroup calls for A, B and C.
    const QList<int> expected{3, 0, 2};
    int reloads = 0;
    QObject context; // ends the connection with this test
    connect(&m->IBContacts, &DataSet::reset, &context, [&] { ++reloads; });
    // Each step moves to a different group, so four reloads are expected; the last step returns to
    // row 0 and must again show A's three contacts.
    for (int row : {0, 1, 2, 0}) {
      m->DSGroups.setCurrentRow(row);
      QCOMPARE(m->IBContacts.rowCount(), expected[row]);
      // Every contact shown must carry the current group's ID in IDGROUP.
      const QVariant group = m->IBGroups.value("ID");
      for (int i = 0; i < m->IBContacts.rowCount(); ++i)
        QCOMPARE(m->IBContacts.value(i, m->IBContacts.fieldIndex("IDGROUP")), group);
    }
    QCOMPARE(reloads, 4);
    // Renaming the current group keeps its key: no reload.
    m->IBGroups.edit();
    m->IBGroups.setValue("NAME", "A2");
    m->IBGroups.post();
    QCOMPARE(reloads, 4);
  }

  // A key is drawn when a row is appended, so the cancelled first insert uses up its key: the next
  // append gets first + 1, and after the commit the database holds that row but none with first.
  void newRowsTakeKeysAndCancelledOnesLeaveGaps() {
    openModule(false);
    m->IBGroups.append();
    QCOMPARE(m->IBGroups.state(), DataSet::State::Insert);
    const int first = m->IBGroups.value("ID").toInt();
    QCOMPARE(m->IBGroups.rowCount(), 1);
    m->IBGroups.cancel();
    QCOMPARE(m->IBGroups.state(), DataSet::State::Browse);
    QCOMPARE(m->IBGroups.rowCount(), 0);
    // With its only row cancelled the set has no current row, reported as -1.
    QCOMPARE(m->IBGroups.currentRow(), -1);
    m->IBGroups.append();
    QCOMPARE(m->IBGroups.value("ID").toInt(), first + 1);
    m->IBGroups.setValue("NAME", QStringLiteral("Вторая"));
    m->IBGroups.post();
    QCOMPARE(m->IBGroups.state(), DataSet::State::Browse);
    m->IBTrGroups.commitRetaining();
    QCOMPARE(count(*m, QStringLiteral("select count(*) from LISTGROUPS where ID = %1").arg(first + 1)), 1);
    QCOMPARE(count(*m, QStringLiteral("select count(*) from LISTGROUPS where ID = %1").arg(first)), 0);
  }

  // edit on a set with no rows starts an insert and fires afterInsert, not afterEdit; once a row
  // exists, edit enters Edit and fires afterEdit, so the events read insert then edit.
  void editOnAnEmptyDataSetAppends() {
    openModule(false);
    QStringList events;
    m->IBTemplate.afterInsert = [&](DataSet &) { events << "insert"; };
    m->IBTemplate.afterEdit = [&](DataSet &) { events << "edit"; };
    m->IBTemplate.edit();
    QCOMPARE(m->IBTemplate.state(), DataSet::State::Insert);
    // The inserted row already holds a positive key before it is posted.
    QVERIFY(m->IBTemplate.value("ID").toInt() > 0);
    m->IBTemplate.setValue("NAME", "T");
    m->IBTemplate.post();
    m->IBTemplate.edit();
    QCOMPARE(m->IBTemplate.state(), DataSet::State::Edit);
    m->IBTemplate.cancel();
    QCOMPARE(events, QStringList({"insert", "edit"}));
  }

  // Posting from inside afterInsert, as a dialog opened by the hook would, must leave the set in
  // Browse with the values posted there.
  void aDialogMayPostFromTheAfterInsertHook() {
    openModule(false);
    m->IBGroups.afterInsert = [](DataSet &ds) {
      ds.setValue("NAME", QStringLiteral("Из диалога"));
      ds.post();
    };
    m->IBGroups.append();
    QCOMPARE(m->IBGroups.state(), DataSet::State::Browse);
    QCOMPARE(m->IBGroups.value("NAME").toString(), QStringLiteral("Из диалога"));
  }

  // An empty name is refused with a message naming NAME; 101 characters exceed the 100-character
  // column and give a truncation message.
  void failedPostKeepsTheRowInItsMode_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fragment");
    QTest::newRow("empty name") << QString("") << "NAME";
    QTest::newRow("too long") << QString(101, 'x') << "truncation";
  }
  void failedPostKeepsTheRowInItsMode() {
    QFETCH(QString, name);
    QFETCH(QString, fragment);
    openModule(false);
    m->IBGroups.append();
    m->IBGroups.setValue("NAME", name);
    try {
      m->IBGroups.post();
      QFAIL("posted");
    } catch (const DatabaseError &e) {
      QVERIFY2(e.text().contains(fragment), qPrintable(e.text()));
    }
    // The refused row stays in Insert with its values, so correcting NAME and posting again
    // succeeds and leaves exactly one row.
    QCOMPARE(m->IBGroups.state(), DataSet::State::Insert);
    m->IBGroups.setValue("NAME", "fixed");
    m->IBGroups.post();
    QCOMPARE(m->IBGroups.rowCount(), 1);
  }

  // SilentAbort thrown from a before hook leaves remove or post and cancels that step: the row
  // count and the state stay as they were.
  void hooksCanRefuseSilently() {
    openModule(true);
    m->IBContacts.beforeDelete = [](DataSet &) { throw SilentAbort(); };
    QVERIFY_THROWS_EXCEPTION(SilentAbort, m->IBContacts.remove());
    QCOMPARE(m->IBContacts.rowCount(), 5);
    // With the hook cleared, the same remove goes through.
    m->IBContacts.beforeDelete = nullptr;
    m->IBContacts.remove();
    QCOMPARE(m->IBContacts.rowCount(), 4);
    // The commit makes the delete visible to the separate transaction that count opens.
    m->IBTrContacts.commitRetaining();
    QCOMPARE(count(*m, "select count(*) from CONTACTS"), 4);

    m->IBContacts.beforePost = [](DataSet &) { throw SilentAbort(); };
    m->IBContacts.edit();
    m->IBContacts.setValue("PHONE", "1");
    QVERIFY_THROWS_EXCEPTION(SilentAbort, m->IBContacts.post());
    QCOMPARE(m->IBContacts.state(), DataSet::State::Edit);
    // After the refused post, cancel brings back the stored PHONE.
    m->IBContacts.cancel();
    QVERIFY(m->IBContacts.value("PHONE").toString() != "1");
  }

  // addGroup leaves the new empty group current, so the appended contact takes its ID and, after
  // the refresh, is the group's only contact; the date text 01.02.2003 is read as day.month.year
  // and comes back as 1 February 2003.
  void aNewContactJoinsTheCurrentGroup() {
    openModule(true);
    addGroup(*m, "Second", 0);
    const QVariant group = m->IBGroups.value("ID");
    m->IBContacts.append();
    QCOMPARE(m->IBContacts.value("IDGROUP"), group);
    m->IBContacts.setValue("NAME", QStringLiteral("Новый"));
    m->IBContacts.setValue("BIRTHDATE", "01.02.2003");
    m->IBContacts.post();
    m->IBContacts.refresh();
    QCOMPARE(m->IBContacts.rowCount(), 1);
    QCOMPARE(m->IBContacts.value("BIRTHDATE").toDate(), QDate(2003, 2, 1));
  }

  void badFieldValuesAreRefused_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("text into integer") << "SEND" << QVariant("yes");
    QTest::newRow("not a date") << "BIRTHDATE" << QVariant("31.02.2001");
    QTest::newRow("no such field") << "NOFIELD" << QVariant(1);
  }
  // Each refused setValue throws DatabaseError and leaves the stored SEND unchanged; the last
  // check shows that setValue outside an edit state is refused too, on IBGroups in Browse.
  void badFieldValuesAreRefused() {
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    openModule(true);
    const QVariant before = m->IBContacts.value("SEND");
    m->IBContacts.edit();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m->IBContacts.setValue(field, value));
    QCOMPARE(m->IBContacts.value("SEND"), before);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m->IBGroups.setValue("NAME", "x")); // not editing
  }

  // A FILT posted empty is replaced by PendingFilter; a FILT given explicitly is stored as given.
  void aFilterWithoutConditionTakesThePendingOne_data() {
    QTest::addColumn<QVariant>("filt");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << QVariant() << "(NAME LIKE '%a%')";
    QTest::newRow("set") << QVariant("(SEND = '1')") << "(SEND = '1')";
  }
  void aFilterWithoutConditionTakesThePendingOne() {
    QFETCH(QVariant, filt);
    openModule(false);
    m->PendingFilter = "(NAME LIKE '%a%')";
    m->IBFilter.append();
    m->IBFilter.setValue("NAME", "f");
    m->IBFilter.setValue("FILT", filt);
    m->IBFilter.post();
    QTEST(m->IBFilter.value("FILT").toString(), "stored");
  }

  // The set is closed before its select changes; the replacement keeps the :ID parameter, so the
  // set stays the detail of the current group: the new empty group shows nothing and the first
  // group shows its one matching contact.
  void theContactsSelectCanBeReplacedAndRestored() {
    openModule(true);
    m->IBContacts.close();
    m->IBContacts.setSelectSql("SELECT * FROM CONTACTS\nWHERE (NAME LIKE '%Ив%') AND (IDGROUP = :ID)");
    m->IBContacts.open();
    QCOMPARE(columnValues(m->IBContacts, "NAME"), QStringList({QStringLiteral("Иван Петров")}));
    // Still the detail of the current group.
    addGroup(*m, "Empty", 0);
    QVERIFY(m->IBContacts.isEmpty());
    m->IBGroups.first();
    QCOMPARE(m->IBContacts.rowCount(), 1);
    m->IBContacts.close();
    // restoreSelectSql brings back TDModule::contactsSelectSql, and reopening shows all five demo
    // contacts again.
    m->IBContacts.restoreSelectSql();
    QCOMPARE(m->IBContacts.selectSql(), TDModule::contactsSelectSql);
    m->IBContacts.open();
    QCOMPARE(m->IBContacts.rowCount(), 5);
  }

  // Forty rounds of FVISIBLE edits over the twelve rows, with a close and reopen after rounds 9,
  // 19, 29 and 39, must read back in ID order each time; the IDs are compared as text because
  // columnValues returns strings.
  void fieldDescriptorsStayInIdOrder() {
    openModule(false);
    const QStringList ids{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    for (int round = 0; round < 40; ++round) {
      m->IBFields.first();
      do {
        m->IBFields.edit();
        // (round + row) % 3 differs from the previous round's value for every row, so each post
        // changes the row.
        m->IBFields.setValue("FVISIBLE", (round + m->IBFields.currentRow()) % 3);
        m->IBFields.post();
      } while (m->IBFields.next());
      if (round % 10 == 9) { // as the field choice dialog does: close (commit) and read again
        m->IBFields.close();
        m->IBFields.open();
        QCOMPARE(columnValues(m->IBFields, "ID"), ids);
      }
    }
    m.reset(); // and across a restart
    m = std::make_unique<TDModule>();
    m->open();
    QCOMPARE(columnValues(m->IBFields, "ID"), ids);
    // After the restart row 11 holds round 39's value: (39 + 11) % 3 = 2.
    QCOMPARE(m->IBFields.value(11, m->IBFields.fieldIndex("FVISIBLE")).toInt(), (39 + 11) % 3);
  }

  // Descriptors and operators whose stored order runs against their keys still come in key
  // order: a row's place is its field or comparison number, whatever a natural scan gives.
  void descriptorsAndOperatorsAreReadByKey() {
    openModule(false);
    QStringList fields = columnValues(m->IBFields, "NAMEDS");
    QStringList operators = columnValues(m->IBOper, "NAME");
    m->IBFields.close();
    m->IBOper.close();
    {
      Transaction tr(m->KyvBase, Transaction::Ending::Commit);
      // An update keeps each record where it is stored: the keys now run backwards.
      for (const char *table : {"RB_FIELDS", "RB_OPER"})
        Query(tr, QStringLiteral("UPDATE %1 SET ID = 100 - ID").arg(QLatin1String(table))).execute();
    }
    {
      Transaction tr(m->KyvBase);
      Query natural(tr, QStringLiteral("SELECT ID FROM RB_OPER"));
      natural.open();
      QVERIFY(natural.fetch());
      // 99 is 100 - 1, the new key of the first stored row, which shows that the keys now run
      // against the stored order.
      QCOMPARE(natural.value(0).toInt(), 99); // what a read without an order would start with
    }
    m->IBFields.open();
    m->IBOper.open();
    // The expected order is reversed, since what used to be the first key is now the largest.
    std::reverse(fields.begin(), fields.end());
    std::reverse(operators.begin(), operators.end());
    QCOMPARE(columnValues(m->IBFields, "NAMEDS"), fields);
    QCOMPARE(columnValues(m->IBOper, "NAME"), operators);
  }

  // Posted work, options and a group with one contact, must survive destroying the module: a new
  // module reads GSMTIME 7, two groups (demo plus the new one) and six contacts (five plus one).
  void closingMakesPendingWorkDurable() {
    openModule(true);
    m->IBOptions.edit();
    m->IBOptions.setValue("GSMTIME", 7);
    m->IBOptions.post();
    addGroup(*m, QStringLiteral("Сохранится"), 1);
    m.reset();
    m = std::make_unique<TDModule>();
    m->open();
    QCOMPARE(m->IBOptions.value("GSMTIME").toInt(), 7);
    QCOMPARE(m->IBGroups.rowCount(), 2);
    QCOMPARE(count(*m, "select count(*) from CONTACTS"), 6);
  }

  // Removing the demo group and committing also removes its five contacts from the database, and
  // the detail set empties.
  void deletingAGroupDeletesItsContacts() {
    openModule(true);
    QCOMPARE(count(*m, "select count(*) from CONTACTS"), 5);
    m->IBGroups.remove();
    m->IBTrGroups.commitRetaining();
    QVERIFY(m->IBContacts.isEmpty());
    QCOMPARE(count(*m, "select count(*) from CONTACTS"), 0);
  }

  // worker's uncommitted update holds the current contact; the module's post of the same row then
  // throws a lock conflict at once and stays in Edit; worker commits before cancel so the hold
  // ends within the test.
  void aLockedContactFailsToPostAtOnce() {
    openModule(true);
    Transaction worker(m->KyvBase);
    Query q(worker, "update CONTACTS set SEND = 2 where ID = :ID");
    q.setParam("ID", m->IBContacts.value("ID"));
    q.execute();
    m->IBContacts.edit();
    m->IBContacts.setValue("NAME", "x");
    try {
      m->IBContacts.post();
      QFAIL("posted");
    } catch (const DatabaseError &e) {
      QVERIFY(e.isLockConflict());
    }
    QCOMPARE(m->IBContacts.state(), DataSet::State::Edit);
    worker.commit();
    m->IBContacts.cancel();
  }

  // Another connection's committed change to other columns survives a later edit made from
  // rows read before it; an edit that changes nothing writes nothing, so a row held by
  // someone else does not refuse it.
  void anEditWritesOnlyTheColumnsItChanged() {
    openModule(true);
    const QVariant id = m->IBContacts.value("ID");
    // A second attachment to the same file plays the other connection.
    Attachment other;
    other.open(db->path());
    {
      Transaction refresh(other, Transaction::Ending::Commit);
      Query q(refresh, "update CONTACTS set SEND = 3 where ID = :ID");
      q.setParam("ID", id);
      q.execute();
    }
    // The module's rows were read before the other connection's commit of SEND = 3; posting a NAME
    // change must leave that SEND in place.
    m->IBContacts.edit();
    m->IBContacts.setValue("NAME", QStringLiteral("Новое имя"));
    m->IBContacts.post();
    m->IBTrContacts.commitRetaining();
    QCOMPARE(count(*m, "select count(*) from CONTACTS where SEND = 3 and NAME = 'Новое имя'"), 1);

    // holder locks the row and stays uncommitted; setting NAME to the value it already holds
    // changes nothing, so the post writes nothing and returns to Browse without a lock conflict.
    Transaction holder(other);
    Query hold(holder, "update CONTACTS set SEND = 1 where ID = :ID");
    hold.setParam("ID", id);
    hold.execute();
    m->IBContacts.edit();
    m->IBContacts.setValue("NAME", QStringLiteral("Новое имя"));
    m->IBContacts.post();
    QCOMPARE(m->IBContacts.state(), DataSet::State::Browse);
    holder.rollback();
  }

  void signalsFollowTheState() {
    openModule(true);
    QList<DataSet::State> states;
    QList<int> rows;
    QObject context; // ends the connections with this test
    connect(&m->IBContacts, &DataSet::stateChanged, &context, [&](DataSet::State s) { states << s; });
    connect(&m->IBContacts, &DataSet::currentRowChanged, &context, [&](int r) { rows << r; });
    // Row 3 is reported; append adds a row at the end and moves to it, index 5 of six rows; cancel
    // drops it and the current row becomes 4, the last of the five; edit and post change only the
    // state.
    m->IBContacts.setCurrentRow(3);
    m->IBContacts.append();
    m->IBContacts.cancel();
    m->IBContacts.edit();
    m->IBContacts.post();
    QCOMPARE(states, QList<DataSet::State>({DataSet::State::Insert, DataSet::State::Browse,
                                            DataSet::State::Edit, DataSet::State::Browse}));
    QCOMPARE(rows, QList<int>({3, 5, 4}));
  }
};

QTEST_GUILESS_MAIN(TestDataModule)
#include "test_datamodule.moc"
