// brisklane-mkdb and the script runner behind it.
#include "support/TestDatabase.h"

#include "data/Attachment.h"
#include "data/DatabaseCreator.h"
#include "data/DatabaseError.h"
#include "data/DbSettings.h"
#include "data/Query.h"
#include "data/Transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// code is -1 when the program crashed or did not finish; out and err hold everything it wrote to
// standard output and standard error.
struct Run {
  int code;
  QString out, err;
};

// Starts brisklane-mkdb from BL_BIN_DIR with args and waits up to 60 seconds; an empty workDir
// keeps the test's own working directory.
Run mkdb(const QStringList &args, const QString &workDir = QString()) {
  QProcess p;
  if (!workDir.isEmpty())
    p.setWorkingDirectory(workDir);
  p.start(qEnvironmentVariable("BL_BIN_DIR") + "/brisklane-mkdb", args);
  if (!p.waitForFinished(60000))
    return {-1, {}, "did not finish"};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromLocal8Bit(p.readAllStandardOutput()),
          QString::fromLocal8Bit(p.readAllStandardError())};
}

// Opens a new attachment for every call, so it reads what the program committed, and returns the
// first column of the single result row as an int.
int count(const QString &path, const QString &sql) {
  Attachment att;
  att.open(path);
  Transaction tr(att);
  Query q(tr, sql);
  q.execute();
  return q.value(0).toInt();
}
} // namespace

// All tests share one temporary folder with a different file name each; cleanup clears the DBName
// setting that the --register runs write.
class TestMakeDatabase : public QObject {
  Q_OBJECT
  QTemporaryDir dir;

private slots:
  void cleanup() { TestDatabase::clearDbName(); }

  // Statements end at semicolons outside string literals, quoted names and comments; the ending
  // semicolon is dropped, a comment before a statement stays with it, and a script without a final
  // semicolon still yields its statement.
  void splitScript_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("plain") << "create table A (X integer);\ncommit;"
                           << QStringList{"create table A (X integer)", "commit"};
    QTest::newRow("semicolon in literal")
        << "insert into T values ('a;b');" << QStringList{"insert into T values ('a;b')"};
    QTest::newRow("comments") << "-- a; b\ninsert into T values (1); /* ; */\n-- tail;\n"
                              << QStringList{"-- a; b\ninsert into T values (1)"};
    QTest::newRow("doubled quote and quoted name keep their semicolons")
        << "insert into T values ('it''s; here');\nselect \"A;B\" from T;"
        << QStringList{"insert into T values ('it''s; here')", "select \"A;B\" from T"};
    QTest::newRow("no final semicolon")
        << "select 1 from RDB$DATABASE" << QStringList{"select 1 from RDB$DATABASE"};
  }
  void splitScript() {
    QFETCH(QString, script);
    QTEST(DatabaseCreator::splitScript(script), "statements");
  }

  // Items end at top-level commas only: commas inside parentheses, quotes or comments stay in the
  // item, a trailing comma makes no empty item, and comments before an item stay with it.
  void splitList_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("columns") << "A INTEGER, B VARCHAR(20)" << QStringList{"A INTEGER", "B VARCHAR(20)"};
    QTest::newRow("commas in parentheses")
        << "N NUMERIC(10, 2), CONSTRAINT PK PRIMARY KEY (A, B)"
        << QStringList{"N NUMERIC(10, 2)", "CONSTRAINT PK PRIMARY KEY (A, B)"};
    QTest::newRow("commas in quotes") << "S VARCHAR(5) DEFAULT 'a,b', \"X,Y\" INTEGER"
                                      << QStringList{"S VARCHAR(5) DEFAULT 'a,b'", "\"X,Y\" INTEGER"};
    QTest::newRow("commas in comments") << "A INTEGER, -- first, second\n/* a, b */ B INTEGER"
                                        << QStringList{"A INTEGER", "-- first, second\n/* a, b */ B INTEGER"};
    QTest::newRow("trailing comma") << "A INTEGER,\n" << QStringList{"A INTEGER"};
  }
  void splitList() {
    QFETCH(QString, list);
    QTEST(DatabaseCreator::splitList(list), "items");
  }

  // --upgrade adds what an older database lacks, keeping its values, and says when there is
  // nothing to add.
  void upgradesAnOlderDatabase() {
    // An older database is imitated by dropping INFLIGHT and RATECAP from the options table and
    // setting GSMTIME to 7, with a commit after each statement.
    const QString path = dir.filePath("older.fdb");
    QCOMPARE(mkdb({path}).code, 0);
    {
      Attachment att;
      att.open(path);
      Transaction tr(att, Transaction::Ending::Commit);
      for (const char *sql : {"ALTER TABLE RB_OPTIONS DROP INFLIGHT", "ALTER TABLE RB_OPTIONS DROP RATECAP",
                              "UPDATE RB_OPTIONS SET GSMTIME = 7"}) {
        Query(tr, QString::fromLatin1(sql)).execute();
        tr.commit();
      }
    }
    Run run = mkdb({"--upgrade", path});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // The two objects added are the two dropped columns: they come back null while GSMTIME keeps
    // 7, and a second run finds nothing to add.
    QCOMPARE(run.out, QString("Added 2 objects to %1\n").arg(path));
    QCOMPARE(
        count(path,
              "select count(*) from RB_OPTIONS where GSMTIME = 7 and INFLIGHT is null and RATECAP is null"),
        1);
    run = mkdb({"--upgrade", path});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QString("%1 is up to date\n").arg(path));
  }

  // Running with the filesystem root as working directory shows the program does not rely on being
  // started from its own folder; the demo gets five contacts, twelve field descriptors and the
  // WIN1251 character set.
  void createsADatabaseFromAnyFolder() {
    const QString path = dir.filePath("demo.fdb");
    const Run run = mkdb({"--demo", path}, QDir::rootPath());
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QCOMPARE(count(path, "select count(*) from CONTACTS"), 5);
    QCOMPARE(count(path, "select count(*) from RB_FIELDS"), 12);
    QCOMPARE(count(path, "select count(*) from RDB$DATABASE where RDB$CHARACTER_SET_NAME = 'WIN1251'"), 1);

    const QString plain = dir.filePath("plain.fdb");
    QCOMPARE(mkdb({plain}).code, 0);
    QCOMPARE(count(plain, "select count(*) from LISTGROUPS"), 0);
    // A plain database has no groups but does get its single options row.
    QCOMPARE(count(plain, "select count(*) from RB_OPTIONS"), 1);
  }

  // The start-up message without a database recommends this one command.
  void createsAndRegistersADemo() {
    // --register stores the new file's path as the DBName setting; a second run on the same path
    // is refused because the file now exists.
    const QString path = dir.filePath("registered.fdb");
    const Run run = mkdb({"--demo", "--register", path}, QDir::rootPath());
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QCOMPARE(count(path, "select count(*) from CONTACTS"), 5);
    QCOMPARE(dbNameSetting(), path);

    const QString again = mkdb({"--demo", "--register", path}).err;
    QVERIFY2(again.contains("exists"), qPrintable(again));
  }

  // An existing file gives exit code 1 and an error mentioning exists, and its bytes stay as
  // written.
  void neverOverwritesAFile() {
    const QString path = dir.filePath("existing.fdb");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a database");
    file.close();
    const Run run = mkdb({path});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains("exists"), qPrintable(run.err));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("not a database"));
  }

  // Each row is refused with exit code 2 and the usage text: no path, two paths, an unknown
  // option, and three option pairs that may not be combined.
  void badArgumentsShowTheUsage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("two paths") << QStringList{"a.fdb", "b.fdb"};
    QTest::newRow("unknown option") << QStringList{"--force", "a.fdb"};
    QTest::newRow("both registers") << QStringList{"--register", "--register-if-unset", "a.fdb"};
    QTest::newRow("demo, register if unset") << QStringList{"--demo", "--register-if-unset", "a.fdb"};
    QTest::newRow("upgrade and register") << QStringList{"--upgrade", "--register", "a.fdb"};
  }
  void badArgumentsShowTheUsage() {
    QFETCH(QStringList, args);
    const Run run = mkdb(args);
    QCOMPARE(run.code, 2);
    QVERIFY(run.err.contains("usage"));
  }

  // --register writes the path, replacing an earlier one; --register-if-unset writes it only when
  // nothing is set; a relative path is resolved against the working directory, the root here, and
  // a host:path location is stored as given.
  void registersTheLocation_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("after");
    QTest::newRow("register") << "--register"
                              << ""
                              << "/data/kyv.fdb"
                              << "/data/kyv.fdb";
    QTest::newRow("register replaces") << "--register"
                                       << "/old.fdb"
                                       << "/data/kyv.fdb"
                                       << "/data/kyv.fdb";
    QTest::newRow("if unset, unset") << "--register-if-unset"
                                     << ""
                                     << "/data/kyv.fdb"
                                     << "/data/kyv.fdb";
    QTest::newRow("if unset, set") << "--register-if-unset"
                                   << "/old.fdb"
                                   << "/data/kyv.fdb"
                                   << "/old.fdb";
    QTest::newRow("relative") << "--register"
                              << ""
                              << "kyv.fdb" << QDir::rootPath() + "kyv.fdb";
    QTest::newRow("server") << "--register"
                            << ""
                            << "dbhost:/srv/kyv.fdb"
                            << "dbhost:/srv/kyv.fdb";
  }
  void registersTheLocation() {
    QFETCH(QString, option);
    QFETCH(QString, before);
    QFETCH(QString, path);
    // An empty before leaves the setting as the previous cleanup cleared it.
    if (!before.isEmpty())
      setDbNameSetting(before);
    const Run run = mkdb({option, path}, QDir::rootPath());
    QCOMPARE(run.code, 0);
    QTEST(dbNameSetting(), "after");
  }
};

QTEST_GUILESS_MAIN(TestMakeDatabase)
#include "test_mkdb.moc"
