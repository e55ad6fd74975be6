// Bringing an older database up to the schema: missing tables, indexes and generators are
// created and missing columns added, in one transaction, keeping the rows there are.
#include "support/TestDatabase.h"

#include "data/Attachment.h"
#include "data/DatabaseError.h"
#include "data/Query.h"
#include "data/SchemaUpgrade.h"
#include "data/SendingLimits.h"
#include "data/Transaction.h"

#include <QRegularExpression>
#include <QTest>

// Each test starts from a fresh TestDatabase, sets known option values, then removes schema
// objects to mimic an older database before running the upgrade.
class TestSchemaUpgrade : public QObject {
  Q_OBJECT

  std::unique_ptr<TestDatabase> db;
  // Opened in init on the per-test database and closed in cleanup before the database is
  // destroyed.
  Attachment att;

  // Each statement committed on its own, as an older program version would have left it.
  void exec(const QStringList &statements) {
    // A commit after every statement means a later statement that fails cannot undo the earlier
    // ones, and each change is visible to the statements after it.
    Transaction tr(att, Transaction::Ending::Commit);
    for (const QString &sql : statements) {
      // The temporary Query is destroyed at the end of this statement, before the commit that
      // follows.
      Query(tr, sql).execute();
      tr.commit();
    }
  }
  // Returns an invalid QVariant when the query yields no row, so callers can test isNull.
  QVariant scalar(const QString &sql) {
    Transaction tr(att, Transaction::Ending::Commit);
    Query q(tr, sql);
    q.execute();
    return q.row().isEmpty() ? QVariant() : q.value(0);
  }
  // Collapses whitespace so that generated statements spanning several lines compare equal to the
  // one-line expected strings.
  static QStringList simplified(const QStringList &statements) {
    QStringList out;
    for (const QString &s : statements)
      out << s.simplified();
    return out;
  }

private slots:
  // The options row gets known values so the tests can check that they survive the upgrade.
  void init() {
    db = std::make_unique<TestDatabase>(true);
    att.open(db->path());
    exec({"UPDATE RB_OPTIONS SET GSMTIME = 5, EMPOP = 'pop.example', INFLIGHT = 40, RATECAP = 9"});
  }
  void cleanup() {
    att.close();
    db.reset();
  }

  // apply returns the number of statements it ran; on a current schema there are none.
  void aFreshDatabaseIsUpToDate() {
    QCOMPARE(SchemaUpgrade::missingStatements(att), QStringList());
    QCOMPARE(SchemaUpgrade::apply(att), 0);
  }

  // created counts the statements that are not ALTER TABLE, and need not match the number of
  // drops: the last row drops three objects yet expects 4.
  void olderDatabaseGetsWhatItLacks_data() {
    QTest::addColumn<QStringList>("older");   // what makes the database an older one
    QTest::addColumn<QStringList>("altered"); // the columns' statements, blanks simplified
    QTest::addColumn<int>("created");         // tables, indexes and generators
    QTest::newRow("both sending limits")
        << QStringList{"ALTER TABLE RB_OPTIONS DROP INFLIGHT", "ALTER TABLE RB_OPTIONS DROP RATECAP"}
        << QStringList{"ALTER TABLE RB_OPTIONS ADD INFLIGHT INTEGER", "ALTER TABLE RB_OPTIONS ADD RATECAP INTEGER"}
        << 0;
    // Recreating the options table without any of its later columns shows the expected ALTER
    // statements and their fixed order, since the lists are compared element by element.
    QTest::newRow("options table made without them")
        << QStringList{"DROP TABLE RB_OPTIONS",
                       "CREATE TABLE RB_OPTIONS (GSMLOG INTEGER, GSMTIME INTEGER, ID INTEGER NOT NULL, "
                       "LOGFILE VARCHAR(200), SHBLANCE DOUBLE PRECISION, SHFROM VARCHAR(30), SHLOGIN VARCHAR(30), "
                       "SHPASSWORD VARCHAR(30), COMBIT INTEGER, COMCONTROL INTEGER, COMPARITY INTEGER, "
                       "COMRATE INTEGER, COMSTOPBIT INTEGER, EMLOGIN VARCHAR(30), EMPASS VARCHAR(30), "
                       "EMPOP VARCHAR(30), CONSTRAINT PK_RB_OPTIONS PRIMARY KEY (ID))",
                       "INSERT INTO RB_OPTIONS (ID, GSMTIME, EMPOP) VALUES (1, 5, 'pop.example')"}
        << QStringList{"ALTER TABLE RB_OPTIONS ADD INFLIGHT INTEGER",     "ALTER TABLE RB_OPTIONS ADD RATECAP INTEGER",
                       "ALTER TABLE RB_OPTIONS ADD COUNTRY VARCHAR(2)",   "ALTER TABLE RB_OPTIONS ADD PHONEFORM INTEGER",
                       "ALTER TABLE RB_OPTIONS ADD QUIETFROM VARCHAR(5)", "ALTER TABLE RB_OPTIONS ADD QUIETTO VARCHAR(5)",
                       "ALTER TABLE RB_OPTIONS ADD LONGTEXTS INTEGER", "ALTER TABLE RB_OPTIONS ADD GSMREPORTS INTEGER",
                       "ALTER TABLE RB_OPTIONS ADD SMPPHOST VARCHAR(255)", "ALTER TABLE RB_OPTIONS ADD SMPPPORT INTEGER",
                       "ALTER TABLE RB_OPTIONS ADD SMPPSYSID VARCHAR(15)", "ALTER TABLE RB_OPTIONS ADD SMPPPASS VARCHAR(8)",
                       "ALTER TABLE RB_OPTIONS ADD SMPPSYSTYPE VARCHAR(12)", "ALTER TABLE RB_OPTIONS ADD SMPPSOURCE VARCHAR(20)",
                       "ALTER TABLE RB_OPTIONS ADD SMPPTON INTEGER", "ALTER TABLE RB_OPTIONS ADD SMPPNPI INTEGER",
                       "ALTER TABLE RB_OPTIONS ADD SMPPBIND INTEGER", "ALTER TABLE RB_OPTIONS ADD SMPPWINDOW INTEGER",
                       "ALTER TABLE RB_OPTIONS ADD SMPPRATE INTEGER", "ALTER TABLE RB_OPTIONS ADD SMPPENQUIRE INTEGER",
                       "ALTER TABLE RB_OPTIONS ADD SMPPTLS INTEGER", "ALTER TABLE RB_OPTIONS ADD SMPPREPORTS INTEGER"}
        << 0;
    QTest::newRow("the SMPP account")
        << QStringList{"ALTER TABLE RB_OPTIONS DROP SMPPHOST", "ALTER TABLE RB_OPTIONS DROP SMPPPASS",
                       "ALTER TABLE RB_OPTIONS DROP SMPPREPORTS"}
        << QStringList{"ALTER TABLE RB_OPTIONS ADD SMPPHOST VARCHAR(255)", "ALTER TABLE RB_OPTIONS ADD SMPPPASS VARCHAR(8)",
                       "ALTER TABLE RB_OPTIONS ADD SMPPREPORTS INTEGER"}
        << 0;
    // Dropping OPT_OUTS yields one create; the two quiet-hour columns yield ALTERs.
    QTest::newRow("the opt-out list and the quiet hours")
        << QStringList{"DROP TABLE OPT_OUTS", "ALTER TABLE RB_OPTIONS DROP QUIETFROM", "ALTER TABLE RB_OPTIONS DROP QUIETTO"}
        << QStringList{"ALTER TABLE RB_OPTIONS ADD QUIETFROM VARCHAR(5)", "ALTER TABLE RB_OPTIONS ADD QUIETTO VARCHAR(5)"}
        << 1;
    QTest::newRow("a column of a table with comments and a foreign key")
        << QStringList{"ALTER TABLE CONTACTS DROP IDMESSAGE"}
        << QStringList{"ALTER TABLE CONTACTS ADD IDMESSAGE INTEGER"} << 0;
    QTest::newRow("the journal's SMPP message ids and receipts")
        << QStringList{"ALTER TABLE DISPATCH_ITEMS DROP SMPPIDS", "ALTER TABLE DISPATCH_ITEMS DROP RECEIPT"}
        << QStringList{"ALTER TABLE DISPATCH_ITEMS ADD SMPPIDS VARCHAR(2000)",
                       "ALTER TABLE DISPATCH_ITEMS ADD RECEIPT VARCHAR(40)"}
        << 0;
    QTest::newRow("the journal and a column")
        << QStringList{"DROP TABLE DISPATCH_ITEMS", "DROP TABLE DISPATCH_RUNS", "DROP SEQUENCE GEN_DISPATCH_RUNS_ID",
                       "ALTER TABLE RB_OPTIONS DROP RATECAP"}
        << QStringList{"ALTER TABLE RB_OPTIONS ADD RATECAP INTEGER"} << 4;
  }
  // The first apply must run every missing statement, and a second apply must find nothing left,
  // which makes the upgrade repeatable.
  void olderDatabaseGetsWhatItLacks() {
    QFETCH(QStringList, older);
    QFETCH(QStringList, altered);
    QFETCH(int, created);
    exec(older);
    const QStringList missing = SchemaUpgrade::missingStatements(att);
    QStringList alters = simplified(missing).filter(QRegularExpression("^ALTER TABLE "));
    QCOMPARE(alters, altered);
    QCOMPARE(missing.size() - alters.size(), created);

    QCOMPARE(SchemaUpgrade::apply(att), altered.size() + created);
    QCOMPARE(SchemaUpgrade::apply(att), 0);
    QCOMPARE(SchemaUpgrade::missingStatements(att), QStringList());
    // The rows and their values stay; the added columns are empty.
    QCOMPARE(scalar("SELECT COUNT(*) FROM CONTACTS").toInt(), 5);
    QCOMPARE(scalar("SELECT COUNT(*) FROM RB_OPTIONS").toInt(), 1);
    QCOMPARE(scalar("SELECT GSMTIME FROM RB_OPTIONS").toInt(), 5);
    QCOMPARE(scalar("SELECT EMPOP FROM RB_OPTIONS").toString(), QString("pop.example"));
    QCOMPARE(scalar("SELECT COUNT(*) FROM CONTACTS WHERE IDMESSAGE IS NOT NULL").toInt(), 0);
    // section(' ', 4, 4) picks the column name: in "ALTER TABLE RB_OPTIONS ADD INFLIGHT INTEGER"
    // the word at index 4 is INFLIGHT.
    for (const QString &statement : altered)
      if (statement.contains(" RB_OPTIONS ADD "))
        QVERIFY(scalar("SELECT " + statement.section(' ', 4, 4) + " FROM RB_OPTIONS").isNull());
  }

  // A statement the engine refuses half-way leaves the columns added before it undone too.
  void aFailureAddsNothing() {
    // A view takes over the dropped table's name, so a later upgrade statement for DISPATCH_ITEMS
    // is refused by the engine after the INFLIGHT column has been added.
    exec({"ALTER TABLE RB_OPTIONS DROP INFLIGHT", "DROP TABLE DISPATCH_ITEMS",
          "CREATE VIEW DISPATCH_ITEMS (RUNID) AS SELECT 1 FROM RDB$DATABASE"});
    const QStringList before = SchemaUpgrade::missingStatements(att);
    QCOMPARE(before.first().simplified(), QString("ALTER TABLE RB_OPTIONS ADD INFLIGHT INTEGER"));
    // The exception has to leave the upgrade's single transaction undone.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, SchemaUpgrade::apply(att));
    // The same statements are still missing, so the INFLIGHT column added before the failure is
    // gone too.
    QCOMPARE(SchemaUpgrade::missingStatements(att), before);
    QCOMPARE(scalar("SELECT GSMTIME FROM RB_OPTIONS").toInt(), 5);
  }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "test_schema_upgrade.moc"
