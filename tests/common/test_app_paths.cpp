// Where the program's own files are found: the data files beside the executable in the build
// tree and in <prefix>/share/brisklane when installed in <prefix>/bin; kyv.ini beside the
// executable while its folder can be written, else in the user's configuration folder.
#include "common/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class AppPathsTest : public QObject {
  Q_OBJECT
  QTemporaryDir root_; // stands for / or /usr/local
  QString bin() const { return root_.filePath(QStringLiteral("usr/bin")); }
  QString share() const { return root_.filePath(QStringLiteral("usr/share/brisklane")); }

private slots:
  void init() {
    QVERIFY(QDir(root_.path()).removeRecursively());
    QVERIFY(QDir().mkpath(bin()));
    app_paths::overrideExecutableDir(bin());
  }
  void cleanup() { app_paths::overrideExecutableDir({}); }

  void dataFilesOfAnInstalledProgram() {
    QVERIFY(QDir().mkpath(share() + QStringLiteral("/langs")));
    QFile english(share() + QStringLiteral("/langs/English.ini"));
    QVERIFY(english.open(QIODevice::WriteOnly));
    english.close();
    QCOMPARE(app_paths::dataDir(), share());
    QCOMPARE(app_paths::dataFile(QStringLiteral("help/Help.html")),
             share() + QStringLiteral("/help/Help.html"));
    // Matched regardless of case, as beside the executable.
    QCOMPARE(app_paths::findDataFile(QStringLiteral("langs/english.INI")), english.fileName());
  }

  void dataFilesBesideTheExecutableWin() {
    QVERIFY(QDir().mkpath(share() + QStringLiteral("/langs")));
    QVERIFY(QDir().mkpath(bin() + QStringLiteral("/langs")));
    QCOMPARE(app_paths::dataDir(), bin());
  }

  void withoutDataFilesAnywhereTheExecutablesFolderIsNamed() { QCOMPARE(app_paths::dataDir(), bin()); }

  void settingsBesideAWritableExecutable() {
    QCOMPARE(app_paths::settingsFile(), bin() + QStringLiteral("/kyv.ini"));
  }

  void settingsPerUserBesideAReadOnlyExecutable() {
    if (::geteuid() == 0)
      QSKIP("root writes into any folder");
    QVERIFY(QFile::setPermissions(bin(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Brisklane/kyv.ini");
    QCOMPARE(app_paths::settingsFile(), expected);
    QVERIFY(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).exists(QStringLiteral("Brisklane")));
    QVERIFY(QFile::setPermissions(bin(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  }
};

QTEST_GUILESS_MAIN(AppPathsTest)
#include "test_app_paths.moc"
