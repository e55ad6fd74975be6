// Start-up on a database on a Firebird server: a wrong login shows the one start-up error with
// the server's text and opens no window; the operator's own login from the settings opens it;
// a login that may not add the journal to an older database is told the command that does.
#include <QTest>

#include "app/Program.h"
#include "common/IniFile.h"
#include "data/Attachment.h"
#include "data/DatabaseCreator.h"
#include "data/DatabaseError.h"
#include "data/DbSettings.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "support/AppFolder.h"
#include "support/LocalFirebirdServer.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QProcess>
#include <QTemporaryDir>

class StartupServerTest : public QObject {
  Q_OBJECT

  const DbLogin own{QStringLiteral("SYSDBA"), QStringLiteral("the operator's choice")};
  std::unique_ptr<LocalFirebirdServer> server;
  QTemporaryDir dir;
  QString location;

private slots:
  void initTestCase() {
    server = std::make_unique<LocalFirebirdServer>(own.password);
    location = server->location(dir.filePath(QStringLiteral("kyv.fdb")));
    DatabaseCreator::create(location, true, own);
  }
  void cleanupTestCase() { server.reset(); }

  void wrongLogin_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("none recorded: the default password") << QString();
    QTest::newRow("a wrong one") << "a wrong one";
  }
  void wrongLogin() {
    QFETCH(QString, password);
    AppFolder folder;
    folder.copyShippedFiles();
    setDbNameSetting(location);
    setDbLoginSetting({QStringLiteral("SYSDBA"), password});
    QString serverText;
    try {
      Attachment direct;
      direct.open(location, dbLoginSetting());
    } catch (const DatabaseError &e) {
      serverText = e.text();
    }
    QVERIFY(serverText.contains(QLatin1String("password")));

    ScriptedDialogs dialogs;
    Program program(dialogs);
    QVERIFY(!program.start());
    QVERIFY(!program.mainWindow());
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].title,
             IniFile(folder.filePath("langs/Russian.ini")).readString("Constant", "stError"));
    // The explanation comes first, the server's own text below it.
    QVERIFY2(dialogs.shown[0].text.endsWith(serverText), qPrintable(dialogs.shown[0].text));
  }

  void theOperatorsLoginOpensTheWindow() {
    AppFolder folder;
    folder.copyShippedFiles();
    setDbNameSetting(location);
    setDbLoginSetting(own);
    ScriptedDialogs dialogs;
    Program program(dialogs);
    QVERIFY2(program.start(), qPrintable(dialogs.shown.isEmpty() ? QString() : dialogs.shown[0].text));
    QVERIFY(program.mainWindow());
    QVERIFY(dialogs.shown.isEmpty());
  }

  // A database made before the journal and the sending limits, opened with a login that may
  // use its tables but not create or alter them: one message names the command that adds
  // what is missing, and no window opens. Once the owner has run it, the same login starts.
  void aLoginThatMayNotAddTheJournal() {
    const QString older = server->location(dir.filePath(QStringLiteral("older.fdb")));
    DatabaseCreator::create(older, false, own);
    const DbLogin clerk{QStringLiteral("CLERK"), QStringLiteral("clerk's own")};
    {
      Attachment admin;
      admin.open(older, own);
      Transaction tr(admin, Transaction::Ending::Commit);
      QStringList statements{
          "DROP TABLE DISPATCH_ITEMS",           "DROP TABLE DISPATCH_RUNS",
          "DROP SEQUENCE GEN_DISPATCH_RUNS_ID",  "ALTER TABLE RB_OPTIONS DROP INFLIGHT",
          "ALTER TABLE RB_OPTIONS DROP RATECAP", "CREATE USER CLERK PASSWORD 'clerk''s own'"};
      for (const char *table :
           {"LISTGROUPS", "CONTACTS", "TEMPLATE", "LISTFILT", "RB_FIELDS", "RB_OPER", "RB_OPTIONS"})
        statements << QStringLiteral("GRANT ALL ON %1 TO USER CLERK").arg(QLatin1String(table));
      for (const char *generator : {"GEN_LISTGROUPS_ID", "GEN_CONTACTS_ID", "GEN_TEMPLATE_ID",
                                    "GEN_LISTFILT_ID", "GEN_RB_OPTIONS_ID"})
        statements
            << QStringLiteral("GRANT USAGE ON SEQUENCE %1 TO USER CLERK").arg(QLatin1String(generator));
      for (const QString &sql : statements) {
        Query(tr, sql).execute();
        tr.commit();
      }
    }
    if (server->everyLoginActsAsSysdba())
      QSKIP("the server runs in the engine's boot mode here: every login acts as SYSDBA");
    AppFolder folder;
    folder.copyShippedFiles();
    setDbNameSetting(older);
    setDbLoginSetting(clerk);
    {
      ScriptedDialogs dialogs;
      Program program(dialogs);
      QVERIFY(!program.start());
      QVERIFY(!program.mainWindow());
      QCOMPARE(dialogs.shown.size(), 1);
      QVERIFY2(dialogs.shown[0].text.contains(QStringLiteral("brisklane-mkdb --upgrade ") + older),
               qPrintable(dialogs.shown[0].text));
    }
    QProcess mkdb;
    mkdb.start(qEnvironmentVariable("BL_BIN_DIR") + "/brisklane-mkdb",
               {"--upgrade", "--user", own.user, "--password", older});
    mkdb.write(own.password.toUtf8() + '\n');
    mkdb.closeWriteChannel();
    QVERIFY(mkdb.waitForFinished(60000));
    QVERIFY2(mkdb.exitCode() == 0, mkdb.readAllStandardError().constData());
    {
      Attachment admin;
      admin.open(older, own);
      Transaction tr(admin, Transaction::Ending::Commit);
      for (const char *sql :
           {"GRANT ALL ON DISPATCH_RUNS TO USER CLERK", "GRANT ALL ON DISPATCH_ITEMS TO USER CLERK",
            "GRANT USAGE ON SEQUENCE GEN_DISPATCH_RUNS_ID TO USER CLERK"}) {
        Query(tr, QString::fromLatin1(sql)).execute();
        tr.commit();
      }
    }
    ScriptedDialogs dialogs;
    Program program(dialogs);
    QVERIFY2(program.start(), qPrintable(dialogs.shown.isEmpty() ? QString() : dialogs.shown[0].text));
  }
};

QTEST_MAIN(StartupServerTest)
#include "test_startup_server.moc"
