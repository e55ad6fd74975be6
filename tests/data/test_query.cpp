// The connection, transaction and query wrappers against a real embedded database.
#include "support/TestDatabase.h"

#include "data/Attachment.h"
#include "data/DatabaseError.h"
#include "data/NamedParams.h"
#include "data/Query.h"
#include "data/Transaction.h"

#include <ibase.h>

#include <QDateTime>
#include <QTest>

#include <thread>

// Each test slot runs against a fresh TestDatabase, with the single attachment opened in init and
// closed in cleanup; slots ending in _data feed rows to the slot of the same name.
class TestQuery : public QObject {
  Q_OBJECT

  std::unique_ptr<TestDatabase> db;
  // One attachment is reused by every test. transactionEndsWithItsAction closes and reopens it
  // mid-test, and openFailures uses a separate Attachment so this one stays untouched.
  Attachment att;

  // Runs the statement in a transaction scoped to this call and reads the first column of the
  // current row as an int. The tests use it to count rows from outside the transaction under test.
  int scalar(const QString &sql) {
    Transaction tr(att);
    Query q(tr, sql);
    q.execute();
    return q.value(0).toInt();
  }

private slots:
  // The database must exist before the attachment can open its path.
  void init() {
    db = std::make_unique<TestDatabase>();
    att.open(db->path());
  }
  // The attachment is closed before the TestDatabase is destroyed, so nothing is still attached
  // when it goes.
  void cleanup() {
    att.close();
    db.reset();
  }

  // Each row gives the rewritten SQL with ? marks, the distinct names upper-cased in first-seen
  // order, and for each ? the index of its name. For example, :ID, :n, :OLD_ID, :id gives names
  // ID, N, OLD_ID and positions 0, 1, 2, 0, because :id matches ID regardless of case.
  void namedParams_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("positions");
    QTest::newRow("none") << "select 1 from RDB$DATABASE"
                          << "select 1 from RDB$DATABASE" << QStringList{} << QList<int>{};
    QTest::newRow("one") << "SELECT * FROM CONTACTS\nWHERE IDGROUP = :ID"
                         << "SELECT * FROM CONTACTS\nWHERE IDGROUP = ?" << QStringList{"ID"} << QList<int>{0};
    QTest::newRow("old key and repeat") << "update T set ID = :ID, N = :n where ID = :OLD_ID or ID = :id"
                                        << "update T set ID = ?, N = ? where ID = ? or ID = ?"
                                        << QStringList{"ID", "N", "OLD_ID"} << QList<int>{0, 1, 2, 0};
    // Colons inside a single-quoted literal, including one that holds a doubled quote, are left
    // alone; only :ID outside it becomes ?.
    QTest::newRow("colon in literal") << "select * from C where (NAME LIKE '%:x''y:z%') and (IDGROUP = :ID)"
                                      << "select * from C where (NAME LIKE '%:x''y:z%') and (IDGROUP = ?)"
                                      << QStringList{"ID"} << QList<int>{0};
    // A double-quoted identifier, a line comment running to the newline and a block comment are
    // all skipped, so only :D counts.
    QTest::newRow("quoted name and comments")
        << "select \":A\" -- :B\n/* :C */ from T where X = :D"
        << "select \":A\" -- :B\n/* :C */ from T where X = ?" << QStringList{"D"} << QList<int>{0};
    // Inside q'{...}' the lone apostrophe does not end the literal, so :x stays text.
    QTest::newRow("Q literal holding a quote and a colon")
        << "select q'{it's :x}' from T where ID = :ID"
        << "select q'{it's :x}' from T where ID = ?" << QStringList{"ID"} << QList<int>{0};
    // Non-ASCII letters before the colon in the literal must not throw off the scan.
    QTest::newRow("cyrillic literal")
        << "select * from C where NAME = 'Иван:' and ID=:ID"
        << "select * from C where NAME = 'Иван:' and ID=?" << QStringList{"ID"} << QList<int>{0};
  }
  // QTEST compares each field with the column of the same name in the current data row.
  void namedParams() {
    QFETCH(QString, sql);
    const NamedParams p = parseNamedParams(sql);
    QTEST(p.sql, "expected");
    QTEST(p.names, "names");
    QTEST(p.positions, "positions");
  }

  // The rows cover all Cyrillic letters, typographic signs, plain ASCII and a hundred copies of a
  // single character.
  void textRoundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("cyrillic") << QStringLiteral("Иван Петров");
    QTest::newRow("all cyrillic letters")
        << QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя");
    QTest::newRow("signs") << QStringLiteral("№ «кавычки» — €");
    QTest::newRow("ascii") << QStringLiteral("Plain name");
    QTest::newRow("full width") << QString(100, QChar(0x0416));
  }
  // The row is committed before it is read back on the same Transaction object. OCTET_LENGTH and
  // CHAR_LENGTH both have to equal the string's length; for "Plain name" that is 10 and 10.
  void textRoundTrip() {
    QFETCH(QString, name);
    Transaction tr(att);
    Query insert(tr, "insert into LISTGROUPS (ID, NAME) values (:ID, :NAME)");
    insert.setParam("ID", 1);
    insert.setParam("NAME", name);
    insert.execute();
    tr.commit();
    Query read(tr, "select NAME, OCTET_LENGTH(NAME), CHAR_LENGTH(NAME) from LISTGROUPS where ID = 1");
    read.execute();
    QCOMPARE(read.value(0).toString(), name);
    // Stored as one byte per character: the database holds cp1251, not UTF-8.
    QCOMPARE(read.value(1).toInt(), name.size());
    // An equal character count shows that no character was dropped or split.
    QCOMPARE(read.value(2).toInt(), name.size());
  }

  // Exact bytes on disk: Windows Cyrillic, one byte per letter.
  void storedBytesAreWindowsCyrillic() {
    Transaction tr(att);
    Query insert(tr, "insert into LISTGROUPS (ID, NAME) values (1, :NAME)");
    insert.setParam("NAME", QStringLiteral("Иван Ёж №1"));
    insert.execute();
    // Casting to OCTETS returns the stored bytes with no character-set conversion, so the
    // comparison is against the bytes on disk. toHex(' ') writes them space-separated.
    Query read(tr, "select CAST(NAME AS VARCHAR(100) CHARACTER SET OCTETS) from LISTGROUPS");
    read.execute();
    QCOMPARE(read.value(0).toByteArray().toHex(' '), QByteArray("c8 e2 e0 ed 20 a8 e6 20 b9 31"));
  }

  // Null rows use an invalid QVariant. The empty-string row checks that '' is stored as a value
  // and not as NULL.
  void valueRoundTrip_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("date") << "BIRTHDATE" << QVariant(QDate(1985, 3, 14));
    QTest::newRow("old date") << "BIRTHDATE" << QVariant(QDate(1899, 12, 31));
    QTest::newRow("time") << "TIMESEND" << QVariant(QTime(13, 45, 59));
    QTest::newRow("midnight") << "TIMESEND" << QVariant(QTime(0, 0));
    QTest::newRow("integer") << "SEND" << QVariant(3);
    QTest::newRow("negative") << "FERROR" << QVariant(-26);
    QTest::newRow("null integer") << "SEND" << QVariant();
    QTest::newRow("null date") << "DATESEND" << QVariant();
    QTest::newRow("null text") << "PHONE" << QVariant();
    QTest::newRow("empty text is not null") << "PHONE" << QVariant(QString(""));
    QTest::newRow("text") << "GFIELD" << QVariant(QStringLiteral("поле"));
  }
  // The column name is spliced in with arg because an identifier cannot be a parameter. ID 7 only
  // has to match between the insert and the select.
  void valueRoundTrip() {
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    Transaction tr(att);
    Query insert(tr, QStringLiteral("insert into CONTACTS (ID, %1) values (7, :V)").arg(column));
    insert.setParam("V", value);
    insert.execute();
    Query read(tr, QStringLiteral("select %1 from CONTACTS where ID = 7").arg(column));
    read.execute();
    QCOMPARE(read.value(0), value);
    // Checked on its own so that a null read back as a valid empty value, or the reverse, fails
    // even if equality would let it pass.
    QCOMPARE(read.value(0).isValid(), value.isValid());
  }

  // :T appears twice but is set once. A step of 5000000000 is beyond 32-bit range, so the test
  // expects the generator to start at zero and the value to come back as LongLong with column type
  // BigInt. The milliseconds in the timestamp must survive, and the DATE cast drops the time.
  void wideTypes() {
    Transaction tr(att);
    Query q(
        tr,
        "select CAST(:T AS TIMESTAMP), GEN_ID(GEN_CONTACTS_ID, 5000000000), CAST(:D AS DOUBLE PRECISION), "
        "CAST(12.34 AS NUMERIC(9,2)), CAST(:T AS DATE) from RDB$DATABASE");
    const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
    q.setParam("T", stamp);
    q.setParam("D", 2.5);
    q.execute();
    QCOMPARE(q.value(0).toDateTime(), stamp);
    QCOMPARE(q.value(1).typeId(), QMetaType::LongLong);
    QCOMPARE(q.value(1).toLongLong(), 5000000000LL);
    QCOMPARE(q.value(2).toDouble(), 2.5);
    QCOMPARE(q.value(3).toDouble(), 12.34);
    QCOMPARE(q.value(4).toDate(), stamp.date());
    QCOMPARE(q.columns()[1].type, ColumnType::BigInt);
  }

  // Column metadata is available right after construction, without execute. columnIndex matches
  // "birthdate" to BIRTHDATE and gives 1.
  void columnsDescribeTheTable() {
    Transaction tr(att);
    Query q(tr, "select PHONE, BIRTHDATE, ID from CONTACTS");
    const QList<Column> &c = q.columns();
    QCOMPARE(c.size(), 3);
    QCOMPARE(c[0].name, QStringLiteral("PHONE"));
    QCOMPARE(c[0].relation, QStringLiteral("CONTACTS"));
    QCOMPARE(c[0].type, ColumnType::Text);
    QCOMPARE(c[0].length, 20);
    QCOMPARE(c[1].type, ColumnType::Date);
    QCOMPARE(c[2].type, ColumnType::Integer);
    QVERIFY(!c[2].nullable);
    QCOMPARE(q.columnIndex("birthdate"), 1);
  }

  // The CJK character has no byte in the stored character set, so execute throws. The message must
  // name both the character and NAME, and the count, read in a separate transaction, stays 0.
  void unencodableTextIsRefused() {
    Transaction tr(att);
    Query insert(tr, "insert into LISTGROUPS (ID, NAME) values (1, :NAME)");
    insert.setParam("NAME", QStringLiteral("Группа 中"));
    try {
      insert.execute();
      QFAIL("the text was stored");
    } catch (const DatabaseError &e) {
      QVERIFY2(e.text().contains(QStringLiteral("中")), qPrintable(e.text()));
      QVERIFY(e.text().contains("NAME"));
    }
    QCOMPARE(scalar("select count(*) from LISTGROUPS"), 0);
  }

  // :A and :a are the same parameter, so paramNames lists A and B once each in first-seen order,
  // and setParam("a") fills both uses. With a = 7 and B = 1: 7*10 + 1 + 7 = 78.
  void sameParameterTwice() {
    Transaction tr(att);
    Query q(tr,
            "select CAST(:A AS INTEGER) * 10 + CAST(:B AS INTEGER) + CAST(:a AS INTEGER) from RDB$DATABASE");
    QCOMPARE(q.paramNames(), QStringList({"A", "B"}));
    q.setParam("a", 7);
    q.setParam("B", 1);
    q.execute();
    QCOMPARE(q.value(0).toInt(), 78);
  }

  // Each failure carries an expected SQLSTATE and a fragment of the client's message. The
  // 31-character literal in the last row is expected to overflow NAME.
  void failuresCarryTheClientsText_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("sqlState");
    QTest::addColumn<QString>("fragment");
    QTest::newRow("syntax") << "selec 1 from RDB$DATABASE"
                            << "42000"
                            << "Token unknown";
    QTest::newRow("unknown table") << "select * from NO_SUCH_TABLE"
                                   << "42S02"
                                   << "NO_SUCH_TABLE";
    QTest::newRow("required column") << "insert into LISTGROUPS (ID) values (1)"
                                     << "23000"
                                     << "NAME";
    QTest::newRow("too long")
        << "insert into LISTFILT (ID, FILT, NAME) values (1, 'x', '0123456789012345678901234567890')"
        << "22001"
        << "truncation";
  }
  // Every failure must be a plain DatabaseError with client codes attached and must not be classed
  // as a lock conflict.
  void failuresCarryTheClientsText() {
    QFETCH(QString, sql);
    Transaction tr(att);
    Query q(tr, sql);
    try {
      q.execute();
      QFAIL("no failure");
    } catch (const DatabaseError &e) {
      QCOMPARE(e.className(), QStringLiteral("DatabaseError"));
      QTEST(e.sqlState(), "sqlState");
      QFETCH(QString, fragment);
      QVERIFY2(e.text().contains(fragment), qPrintable(e.text()));
      QVERIFY(!e.codes().isEmpty());
      QVERIFY(!e.isLockConflict());
    }
  }

  // A name that the statement does not contain throws instead of being ignored.
  void unknownParameterIsAnError() {
    Transaction tr(att);
    Query q(tr, "select ID from LISTGROUPS where ID = :ID");
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.setParam("NAME", 1));
  }

  // The row is committed in its own block first. While first holds an uncommitted update, second's
  // update must fail at once; if it waited, the test would hang, because first only commits after
  // the catch.
  void lockConflictFailsAtOnce() {
    {
      Transaction tr(att, Transaction::Ending::Commit);
      Query q(tr, "insert into LISTGROUPS (ID, NAME) values (1, 'A')");
      q.execute();
    }
    Transaction first(att), second(att);
    Query a(first, "update LISTGROUPS set NAME = 'B' where ID = 1");
    a.execute();
    Query b(second, "update LISTGROUPS set NAME = 'C' where ID = 1");
    try {
      b.execute();
      QFAIL("the second update did not fail");
    } catch (const DatabaseError &e) {
      QVERIFY(e.isLockConflict());
      QVERIFY(e.hasCode(isc_deadlock));
      QVERIFY(e.hasCode(isc_update_conflict));
      QCOMPARE(e.sqlState(), QStringLiteral("40001"));
      // The first line of the text is the fixed lockConflictText, and the client's own message
      // follows it.
      QCOMPARE(e.text().section(u'\n', 0, 0), DatabaseError::lockConflictText);
      QVERIFY2(e.text().contains(QLatin1String("update conflicts with concurrent update")),
               qPrintable(e.text()));
    }
    // The holder is unaffected and its change wins.
    first.commit();
    // second is rolled back so the check reads the committed state and sees first's value.
    second.rollback();
    Transaction check(att);
    Query q(check, "select NAME from LISTGROUPS where ID = 1");
    q.execute();
    QCOMPARE(q.value(0).toString(), QStringLiteral("B"));
  }

  // The test expects RB_FIELDS to hold 12 rows. After commitRetaining the open cursor keeps going:
  // 1 fetched before plus 11 after gives 12. A full commit invalidates the cursor, so the next
  // fetch throws, yet reopening the same Query works.
  void cursorSurvivesCommitRetainingOnly() {
    Transaction tr(att);
    Query q(tr, "select ID from RB_FIELDS");
    q.open();
    QVERIFY(q.fetch());
    tr.commitRetaining();
    int rows = 1;
    while (q.fetch())
      ++rows;
    QCOMPARE(rows, 12);

    q.open();
    QVERIFY(q.fetch());
    tr.commit();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.fetch());
    // The statement itself stays usable in the next transaction.
    q.open();
    QVERIFY(q.fetch());
  }

  // The enum is passed as an int and cast back in the test.
  void transactionEndsWithItsAction_data() {
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("expected");
    QTest::newRow("commit") << int(Transaction::Ending::Commit) << 1;
    QTest::newRow("commit retaining") << int(Transaction::Ending::CommitRetaining) << 1;
    QTest::newRow("rollback") << int(Transaction::Ending::Rollback) << 0;
  }
  // Closing the attachment while tr is still open ends tr with its configured Ending. Commit and
  // commit-retaining leave 1 row; rollback leaves 0.
  void transactionEndsWithItsAction() {
    QFETCH(int, ending);
    Transaction tr(att, Transaction::Ending(ending));
    Query q(tr, "insert into LISTGROUPS (ID, NAME) values (1, 'A')");
    q.execute();
    att.close(); // with the transaction still open
    QVERIFY(!tr.isActive());
    att.open(db->path());
    QTEST(scalar("select count(*) from LISTGROUPS"), "expected");
  }

  // The group row with ID 1 is committed first because every worker inserts contacts with IDGROUP
  // 1. Each thread writes IDs t*200+i+1, so the ranges never overlap: thread 0 writes 1 to 200 and
  // thread 3 writes 601 to 800, for 800 in total. Exceptions are counted in an atomic rather than
  // left to escape a thread.
  void threadsShareTheConnection() {
    {
      Transaction tr(att, Transaction::Ending::Commit);
      Query q(tr, "insert into LISTGROUPS (ID, NAME) values (1, 'G')");
      q.execute();
    }
    constexpr int threads = 4, rows = 200;
    std::vector<std::thread> workers;
    std::atomic<int> failures{0};
    for (int t = 0; t < threads; ++t)
      workers.emplace_back([&, t] {
        try {
          Transaction tr(att);
          Query q(tr, "insert into CONTACTS (ID, IDGROUP, NAME) values (:ID, 1, :NAME)");
          for (int i = 0; i < rows; ++i) {
            q.setParam("ID", t * rows + i + 1);
            q.setParam("NAME", QStringLiteral("Поток %1").arg(t));
            q.execute();
          }
          tr.commit();
        } catch (...) {
          ++failures;
        }
      });
    for (auto &w : workers)
      w.join();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(scalar("select count(*) from CONTACTS"), threads * rows);
  }

  // An empty fragment always matches, so the empty row only requires a non-empty message. The
  // missing-file row requires the path to appear in it.
  void openFailures_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("fragment");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("missing file") << "/nonexistent-folder/kyv.fdb"
                                  << "/nonexistent-folder/kyv.fdb";
    // A server location goes to the client unchanged; nothing listens on this port.
    QTest::newRow("server") << "127.0.0.1/1:/srv/kyv.fdb"
                            << "127.0.0.1";
  }
  // A separate Attachment must report that it is not open after the failed open.
  void openFailures() {
    QFETCH(QString, location);
    QFETCH(QString, fragment);
    Attachment other;
    try {
      other.open(location);
      QFAIL("opened");
    } catch (const DatabaseError &e) {
      QVERIFY(!e.text().isEmpty());
      QVERIFY2(e.text().contains(fragment), qPrintable(e.text()));
    }
    QVERIFY(!other.isOpen());
  }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestQuery)
#include "test_query.moc"
