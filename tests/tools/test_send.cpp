// brisklane-send as a process, against a fresh database and the local gateway: a run, the
// dry run's output byte for byte, every exit status, and a run stopped by SIGTERM in its
// middle that --continue finishes without sending anyone a message twice.
#include "DispatchFixture.h"
#include "RefusingPort.h"

#include "dispatch/journal/JournalQuery.h"
#include "gsm/PortMap.h"

#include "numbers/OptOutList.h"
#include "support/LocalSmsc.h"

#include "gsm/LongTextMode.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace dispatch_test;

namespace {

struct Finished {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

QByteArray goldenFile(const QString &name) {
  QFile f(qEnvironmentVariable("BL_SOURCE_DIR") + QStringLiteral("/tests/tools/golden/") + name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing golden file)");
}

// The run's key as the summary names it.
int runOf(const QByteArray &err) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("run (\\d+):")).match(QString::fromUtf8(err));
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

class SendTest : public QObject {
  Q_OBJECT

  // The program's folder: the command, its data files and a kyv.ini naming the gateway. The
  // command is copied there, as it reads kyv.ini beside itself.
  std::unique_ptr<AppFolder> folder_;
  std::unique_ptr<DispatchDatabase> data_;
  std::unique_ptr<LocalGateway> gateway_;

  QString command() const { return folder_->filePath(QStringLiteral("brisklane-send")); }

  Finished run(const QStringList &args) {
    QProcess p;
    p.start(command(), args);
    if (!p.waitForStarted())
      return {};
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
  }

  // The database as the command finds it: closed here while it runs, as the embedded engine
  // opens a file in one process at a time.
  Finished runClosed(const QStringList &args) {
    data_->db.close();
    const Finished f = run(args);
    data_->db.open(data_->database.path());
    return f;
  }

  // The command with a pseudo-terminal as its standard input and error: typed is what the
  // operator types; returns what the terminal showed.
  Finished runOnTerminal(const QStringList &args, const QByteArray &typed) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
      return {};
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0 || ::write(master, typed.constData(), size_t(typed.size())) != typed.size())
      return {};
    data_->db.close();
    QProcess p;
    p.setChildProcessModifier([slave] {
      ::dup2(slave, STDIN_FILENO);
      ::dup2(slave, STDERR_FILENO);
    });
    p.start(command(), args);
    p.waitForFinished(120000);
    ::close(slave);
    QByteArray shown;
    char buffer[4096];
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
      shown.append(buffer, n);
    ::close(master);
    data_->db.open(data_->database.path());
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), shown};
  }

  void addTemplate(int id, const QString &name, const QString &text) {
    data_->exec(QStringLiteral("INSERT INTO TEMPLATE (ID, NAME, FTEXT) VALUES (:ID, :NAME, :FTEXT)"),
                {{"ID", id}, {"NAME", name}, {"FTEXT", text}});
  }

  int sentCount() { return int(gateway_->requests().size()); }

private slots:
  void init() {
    keepTrafficLocal();
    folder_ = std::make_unique<AppFolder>();
    folder_->copyShippedFiles();
    QVERIFY(QFile::copy(qEnvironmentVariable("BL_BIN_DIR") + QStringLiteral("/brisklane-send"), command()));
    QVERIFY(QFile::setPermissions(command(), QFile::permissions(command()) | QFileDevice::ExeOwner));
    gateway_ = std::make_unique<LocalGateway>();
    gateway_->answerWith(accepted({57, 0, 1}));
    pointAt(*folder_, gateway_->url());
    data_ = std::make_unique<DispatchDatabase>();
    data_->database.registerAsDbName();
    data_->addGroup(1, QStringLiteral("Friends"));
    data_->addGroup(2, QStringLiteral("Others"));
    data_->addContact(1, 1, QStringLiteral("79000000001"), QStringLiteral("Ann"));
    data_->addContact(2, 1, QStringLiteral("79000000002"), QString(50, u'B'));
    data_->addContact(3, 1, QStringLiteral("79000000003"), QStringLiteral(u"Иван"));
    data_->addContact(4, 2, QStringLiteral("79000000004"), QStringLiteral("Olga"));
    addTemplate(1, QStringLiteral("Greeting"), QStringLiteral("Dear [NAM], see you at 10."));
  }
  void cleanup() {
    data_.reset();
    gateway_.reset();
    folder_.reset();
    TestDatabase::clearDbName();
    port_map::clearMappings();
  }

  void runSendsToTheGroupAndRecordsEachOutcome() {
    const Finished f = runClosed({"--group", "Friends", "--template", "Greeting", "--yes"});
    QCOMPARE(f.exitCode, 0);
    QCOMPARE(sentCount(), 3);
    for (int id : {1, 2, 3})
      QCOMPARE(data_->status(id).value(0).toInt(), 1);
    QCOMPARE(data_->status(4), DispatchDatabase::earlier()); // another group: untouched
    QSet<QString> texts;
    for (const ReceivedRequest &r : gateway_->requests())
      texts << element(r.body, "Message");
    QVERIFY(texts.contains(QStringLiteral("Dear Ann, see you at 10.")));
    const RunSummary summary = JournalQuery(data_->db).summary(runOf(f.err));
    QCOMPARE(summary.accepted(), 3);
    QVERIFY2(f.err.contains("3 accepted, 0 refused, 0 not sent"), f.err.constData());
    QVERIFY(f.out.isEmpty());
  }

  // Without a terminal the progress is a plain line per 1,000 recipients.
  void progressIsALinePerThousandWithoutATerminal() {
    data_->addContacts(2, 100, 2100);
    const Finished f = runClosed({"--group", "Others", "--text", "Hi", "--yes"});
    QCOMPARE(f.exitCode, 0);
    const QStringList lines = QString::fromUtf8(f.err).split(u'\n', Qt::SkipEmptyParts);
    const QRegularExpression progress(
        QStringLiteral("^(\\d+) of 2101 recipients done: \\d+ accepted, 0 refused$"));
    QStringList shown;
    for (const QString &line : lines)
      if (progress.match(line).hasMatch())
        shown << progress.match(line).captured(1);
    QCOMPARE(shown, QStringList({"1000", "2000"}));
  }

  // On a terminal the command asks first, and shows a progress bar.
  void terminalQuestionAndProgressBar() {
    const Finished declined = runOnTerminal({"--group", "Friends", "--text", "x"}, "n\n");
    QCOMPARE(declined.exitCode, 0);
    QVERIFY2(declined.err.contains("Send 3 messages through the gateway? [y/N]"), declined.err.constData());
    QVERIFY2(declined.err.contains("nothing was sent"), declined.err.constData());
    QCOMPARE(sentCount(), 0);
    QVERIFY(JournalQuery(data_->db).latestRuns().isEmpty());
    QCOMPARE(data_->status(1), DispatchDatabase::earlier());

    const Finished f = runOnTerminal({"--group", "Friends", "--text", "x"}, "y\n");
    QCOMPARE(f.exitCode, 0);
    QCOMPARE(sentCount(), 3);
    QVERIFY2(f.err.contains("\r[##############################] 3/3  accepted 3  refused 0"),
             f.err.constData());
  }

  void dryRunPrintsEveryMessageWithItsPartsAndSendsNothing() {
    // One part, two 7-bit parts, two UCS-2 parts.
    const Finished f =
        runClosed({"--group", "Friends", "--text",
                   "Dear [NAM], the spring meeting is on Friday at 10 in the main hall; please "
                   "bring the signed form and your own badge.",
                   "--dry-run"});
    QCOMPARE(f.exitCode, 0);
    QCOMPARE(f.out, goldenFile(QStringLiteral("dry_run.txt")));
    QCOMPARE(sentCount(), 0);
    QCOMPARE(data_->status(1), DispatchDatabase::earlier());
    QVERIFY(JournalQuery(data_->db).latestRuns().isEmpty());
  }

  // The dry run counts a long text as the modem's setting sends it, and leaves out the
  // numbers the run leaves out.
  void dryRunFollowsLongTextsAndOptOuts() {
    data_->exec(QStringLiteral("UPDATE RB_OPTIONS SET LONGTEXTS = :M"),
                {{"M", storedLongTextMode(LongTextMode::Joined)}});
    QCOMPARE(OptOutList::add(data_->db, {QStringLiteral("+7 900 000-00-01")}, QDateTime::currentDateTime()),
             1);
    const Finished f = runClosed(
        {"--group", "Friends", "--text", "[NAM] " + QString(150, u'x'), "--channel", "modem", "--dry-run"});
    QCOMPARE(f.exitCode, 0);
    QVERIFY2(!f.out.contains("79000000001"), f.out.constData());
    // 50 + 1 + 150 septets: two joined parts of at most 153 (three numbered ones); the
    // Cyrillic name makes 155 UCS-2 characters: three parts of at most 67.
    QVERIFY2(f.out.startsWith("79000000002 (2 parts)\n"), f.out.constData());
    QVERIFY2(f.out.contains("\n79000000003 (3 parts)\n"), f.out.constData());
    QVERIFY2(f.out.endsWith("2 messages, 5 parts; nothing was sent.\n"), f.out.constData());
  }

  // The parts are those of the channel the run would use: the modem's by its setting, the
  // gateway's and the SMPP account's always joined.
  void dryRunCountsForTheChannel_data() {
    QTest::addColumn<QString>("channel");
    QTest::addColumn<int>("longTexts");
    QTest::addColumn<QByteArray>("total");
    const int numbered = storedLongTextMode(LongTextMode::Numbered);
    const int joined = storedLongTextMode(LongTextMode::Joined);
    // Ann 94 septets, the long name 141 (two numbered parts, one joined), Иван 95 characters.
    QTest::newRow("modem, numbered") << "modem" << numbered << QByteArray("3 messages, 5 parts");
    QTest::newRow("modem, joined") << "modem" << joined << QByteArray("3 messages, 4 parts");
    QTest::newRow("gateway, modem numbered") << "gateway" << numbered << QByteArray("3 messages, 4 parts");
    QTest::newRow("gateway, modem joined") << "gateway" << joined << QByteArray("3 messages, 4 parts");
    QTest::newRow("SMPP, modem numbered") << "smpp" << numbered << QByteArray("3 messages, 4 parts");
  }
  void dryRunCountsForTheChannel() {
    QFETCH(QString, channel);
    QFETCH(int, longTexts);
    QFETCH(QByteArray, total);
    data_->exec(QStringLiteral("UPDATE RB_OPTIONS SET LONGTEXTS = :M"), {{"M", longTexts}});
    const Finished f = runClosed(
        {"--group", "Friends", "--text", "[NAM] " + QString(90, u'x'), "--channel", channel, "--dry-run"});
    QCOMPARE(f.exitCode, 0);
    QVERIFY2(f.out.endsWith(total + "; nothing was sent.\n"), f.out.constData());
    QCOMPARE(sentCount(), 0);
  }

  // A saved filter and the birthday narrow the recipients as the window's do.
  void filterAndBirthdayNarrowTheRecipients() {
    data_->exec(
        QStringLiteral("INSERT INTO LISTFILT (ID, NAME, FILT) VALUES (1, 'Not Ann', 'NAME <> ''Ann''')"));
    data_->exec(QStringLiteral("UPDATE CONTACTS SET BIRTHDATE = :B WHERE ID IN (1, 3)"),
                {{"B", QDate::currentDate().addYears(-30)}});
    const Finished f =
        runClosed({"--all", "--text", "[NAM]", "--filter", "Not Ann", "--birthday", "--dry-run"});
    QCOMPARE(f.exitCode, 0);
    QCOMPARE(
        f.out,
        QStringLiteral(u"79000000003 (1 part)\nИван\n\n1 message, 1 part; nothing was sent.\n").toUtf8());
  }

  void exitStatus_data() {
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // a piece of standard error
    QTest::newRow("all accepted") << "" << QStringList{"--all", "--text", "x", "--yes"} << 0 << "4 accepted";
    QTest::newRow("some refused") << "refuse Ann" << QStringList{"--all", "--text", "[NAM]", "--yes"} << 1
                                  << "3 accepted, 1 refused";
    QTest::newRow("neither group nor all")
        << "" << QStringList{"--text", "x", "--yes"} << 2 << "--group NAME or --all";
    QTest::newRow("unknown option") << "" << QStringList{"--all", "--text", "x", "--now"} << 2 << "\"--now\"";
    QTest::newRow("unknown group") << "" << QStringList{"--group", "Nobody", "--text", "x", "--yes"} << 2
                                   << "no group named \"Nobody\"";
    QTest::newRow("unknown template")
        << "" << QStringList{"--all", "--template", "None", "--yes"} << 2 << "no template named \"None\"";
    QTest::newRow("unknown run") << "" << QStringList{"--continue", "99", "--yes"} << 2 << "99";
    QTest::newRow("no terminal to ask on") << "" << QStringList{"--all", "--text", "x"} << 2 << "--yes";
    QTest::newRow("no database set") << "no database" << QStringList{"--all", "--text", "x", "--yes"} << 3
                                     << "no contact database is set";
    QTest::newRow("database held by the window")
        << "hold database" << QStringList{"--all", "--text", "x", "--yes"} << 3 << "open in another program";
    QTest::newRow("gateway unreachable") << "refusing gateway" << QStringList{"--all", "--text", "x", "--yes"}
                                         << 4 << "the gateway stopped answering";
    QTest::newRow("modem absent") << "no modem"
                                  << QStringList{"--all", "--text", "x", "--channel", "modem", "--yes"} << 4
                                  << "the modem is not ready";
  }
  void exitStatus() {
    QFETCH(QString, setUp);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, said);
    RefusingPort refusing;
    if (setUp == QLatin1String("refuse Ann"))
      gateway_->setResponder([](const ReceivedRequest &r) {
        return element(r.body, "Message") == QLatin1String("Ann") ? fault("no such subscriber")
                                                                  : accepted({57, 0, 1});
      });
    else if (setUp == QLatin1String("no database"))
      TestDatabase::clearDbName();
    else if (setUp == QLatin1String("no modem"))
      port_map::setMapping(1, folder_->filePath(QStringLiteral("no-such-tty")));
    else if (setUp == QLatin1String("refusing gateway"))
      pointAt(*folder_, refusing.url());
    // The window keeps the database open: this process stands in for it.
    const Finished f = setUp == QLatin1String("hold database") ? run(args) : runClosed(args);
    QVERIFY2(f.err.contains(said.toUtf8()), f.err.constData());
    QCOMPARE(f.exitCode, status);
    if (status >= 2 && status != 4)
      QCOMPARE(sentCount(), 0);
  }

  // SIGTERM stops the run as the stop button does: the message in the air is left unknown,
  // the rest wait; --continue sends those and nobody twice.
  void sigtermStopsAndContinueFinishes() {
    data_->addContacts(2, 100, 20);
    data_->setLimits(1); // one message at a time: the fourth hangs at the gateway
    std::atomic<int> answered{0};
    gateway_->setResponder([&answered](const ReceivedRequest &) {
      CannedAnswer a = accepted({57, 0, 1});
      a.silent = ++answered > 3;
      return a;
    });
    data_->db.close();
    QProcess p;
    p.start(command(), {"--group", "Others", "--text", "[NAM]", "--yes"});
    QVERIFY(p.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(sentCount() >= 4, 60000);
    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(30000));
    data_->db.open(data_->database.path());
    const QByteArray err = p.readAllStandardError();
    QCOMPARE(p.exitCode(), 130);
    QVERIFY2(err.contains("--continue"), err.constData());
    const int runId = runOf(err);
    QVERIFY(runId > 0);
    QCOMPARE(sentCount(), 4);
    const RunSummary stopped = JournalQuery(data_->db).summary(runId);
    QCOMPARE(stopped.accepted(), 3);
    QCOMPARE(stopped.count(journal::ItemState::Unknown), 1);

    gateway_->answerWith(accepted({58, 0, 1}));
    gateway_->clearRequests();
    const Finished f = runClosed({"--continue", QString::number(runId), "--yes"});
    QCOMPARE(f.exitCode, 0);
    QCOMPARE(sentCount(), 17); // the 21 recipients but the three accepted and the unknown one
    QSet<QString> phones;
    for (const ReceivedRequest &r : gateway_->requests())
      phones << element(r.body, "PhoneNumber");
    QCOMPARE(phones.size(), 17);
    const RunSummary done = JournalQuery(data_->db).summary(runId);
    QCOMPARE(done.accepted(), 20);
    QCOMPARE(done.count(journal::ItemState::Unknown), 1);
  }

  // --channel smpp sends through the SMPP account of the settings row, the numbers as E.164
  // digits, and the receipts that come during the run mark the contacts delivered; a bind the
  // SMSC refuses is a channel out of reach.
  void smppChannelUsesTheAccountOfTheSettings_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::newRow("bound") << "secret" << 0 << "3 accepted, 0 refused, 0 not sent";
    QTest::newRow("bind refused") << "wrong" << 4 << "refused the bind";
  }
  void smppChannelUsesTheAccountOfTheSettings() {
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, said);
    if (const QString missing = LocalSmsc::missing(); !missing.isEmpty())
      QFAIL(qPrintable(missing));
    // The peer's process must not inherit the database file, with its lock, from this one.
    data_->db.close();
    LocalSmsc smsc({{"accounts", QJsonArray{QJsonObject{{"system_id", "brisk"}, {"password", "secret"}}}}});
    data_->db.open(data_->database.path());
    data_->exec(QStringLiteral("UPDATE RB_OPTIONS SET SMPPHOST = :H, SMPPPORT = :P, SMPPSYSID = 'brisk', "
                               "SMPPPASS = :W, SMPPREPORTS = 1"),
                {{"H", smsc.host()}, {"P", smsc.port()}, {"W", password}});
    const Finished f = runClosed({"--group", "Friends", "--text", "Hi [NAM]", "--channel", "smpp", "--yes"});
    QVERIFY2(f.err.contains(said.toUtf8()), f.err.constData());
    QCOMPARE(f.exitCode, status);
    QCOMPARE(sentCount(), 0); // nothing through the gateway
    QSet<QString> numbers;
    for (const QJsonObject &submit : smsc.received(QStringLiteral("submit_sm")))
      numbers << submit.value(QStringLiteral("destination_addr")).toString();
    if (status != 0) {
      QVERIFY(numbers.isEmpty());
      QCOMPARE(data_->status(1), DispatchDatabase::earlier());
      return;
    }
    QCOMPARE(numbers, (QSet<QString>{"79000000001", "79000000002", "79000000003"}));
    const QList<RunSummary> runs = JournalQuery(data_->db).latestRuns();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.first().run.channel, 2);
    // Each receipt follows its answer: only the last recipient's may come after the run.
    QVERIFY(runs.first().count(journal::ItemState::Delivered) >= 2);
    QCOMPARE(runs.first().accepted(), 3);
  }
};

QTEST_GUILESS_MAIN(SendTest)
#include "test_send.moc"
