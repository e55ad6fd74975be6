// Start-up: the database opens first; without it the operator sees one error and no window.
#include <QTest>
#include <QTreeWidget>

#include "app/Program.h"
#include "app/TFMain.h"
#include "common/IniFile.h"
#include "common/LangConstants.h"
#include "data/Attachment.h"
#include "data/DbSettings.h"
#include "data/Query.h"
#include "data/SchemaUpgrade.h"
#include "data/Transaction.h"
#include "gui/dispatch/DispatchPage.h"
#include "support/AppFolder.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

// Each test builds its own folder, settings, dialogs and Program, then checks what start reports
// and whether a main window exists.
class StartupTest : public QObject {
  Q_OBJECT
private slots:
  // Either no database name or a missing file; the third row checks that the error title follows
  // kyv.ini's language.
  void failingConnection_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("lang");
    QTest::newRow("no DBName") << QString() << "Russian";
    QTest::newRow("missing file") << "/nonexistent/folder/contacts.fdb"
                                  << "Russian";
    QTest::newRow("title from the kyv.ini language") << "/nonexistent/contacts.fdb"
                                                     << "English";
  }
  void failingConnection() {
    QFETCH(QString, location);
    QFETCH(QString, lang);
    AppFolder folder;
    folder.copyShippedFiles();
    if (lang != "Russian")
      folder.writeText("kyv.ini", "[params]\r\nLang=" + lang + "\r\n");
    // The stored name is cleared first, so the row's location is the only one set, and the first
    // row has none.
    TestDatabase::clearDbName();
    if (!location.isEmpty())
      setDbNameSetting(location);
    ScriptedDialogs dialogs;
    Program program(dialogs);
    // A failing start returns false, opens no window and shows exactly one box, titled with
    // stError from the chosen language's file.
    QVERIFY(!program.start());
    QVERIFY(!program.mainWindow());
    QCOMPARE(dialogs.shown.size(), 1);
    const QString title =
        IniFile(folder.filePath("langs/" + lang + ".ini")).readString("Constant", "stError");
    QVERIFY(!title.isEmpty());
    QCOMPARE(dialogs.shown[0].title, title);
    QVERIFY(!dialogs.shown[0].text.isEmpty());
    // With a location given, the text must name the file.
    if (!location.isEmpty())
      QVERIFY2(dialogs.shown[0].text.contains("contacts.fdb"), qPrintable(dialogs.shown[0].text));
  }

  // A registered, working database starts without any box.
  void opensTheRegisteredDatabase() {
    AppFolder folder;
    folder.copyShippedFiles();
    TestDatabase db;
    db.registerAsDbName();
    ScriptedDialogs dialogs;
    Program program(dialogs);
    QVERIFY(program.start());
    QVERIFY(program.mainWindow());
    QVERIFY(dialogs.shown.isEmpty());
  }

  // A database made before the run journal or the sending limits opens, gets the tables and
  // columns at start, before the data sets read them, and the window lists its (empty) journal.
  void olderDatabaseIsUpgraded_data() {
    // Each row lists the statements that strip the newer parts from a fresh database.
    QTest::addColumn<QStringList>("older");
    const QStringList journal{"DROP TABLE DISPATCH_ITEMS", "DROP TABLE DISPATCH_RUNS",
                              "DROP SEQUENCE GEN_DISPATCH_RUNS_ID"};
    const QStringList limits{"ALTER TABLE RB_OPTIONS DROP INFLIGHT", "ALTER TABLE RB_OPTIONS DROP RATECAP"};
    QTest::newRow("without the journal") << journal;
    QTest::newRow("without the sending limits") << limits;
    // Both lists joined give five statements.
    QTest::newRow("without either") << journal + limits;
  }
  void olderDatabaseIsUpgraded() {
    QFETCH(QStringList, older);
    AppFolder folder;
    folder.copyShippedFiles();
    TestDatabase db;
    {
      Attachment att;
      att.open(db.path());
      // Each statement is committed on its own before the next runs.
      Transaction tr(att, Transaction::Ending::Commit);
      for (const QString &sql : older) {
        Query(tr, sql).execute();
        tr.commit();
      }
    }
    db.registerAsDbName();
    ScriptedDialogs dialogs;
    Program program(dialogs);
    // On failure the first box's text is printed, so the reason shows.
    QVERIFY2(program.start(), qPrintable(dialogs.shown.isEmpty() ? QString() : dialogs.shown[0].text));
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(program.mainWindow());
    // The upgraded journal exists and lists no runs.
    QCOMPARE(program.mainWindow()->TS5->tvRuns->topLevelItemCount(), 0);
    Attachment upgraded;
    upgraded.open(db.path());
    // An empty list means the upgrade left nothing to add.
    QVERIFY(SchemaUpgrade::missingStatements(upgraded).isEmpty());
  }
};

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
