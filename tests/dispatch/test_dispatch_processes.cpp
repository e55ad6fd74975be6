// A run against real processes that fail in its middle: the dispatch itself killed with
// SIGKILL, the gateway killed or frozen, the modem's process killed. Each leaves every row
// consistent with what the run showed, and the journal lets the run be continued without
// sending anyone a message twice.
#include "DispatchFixture.h"
#include "GsmTestSetup.h"

#include "dispatch/DispatchRun.h"
#include "dispatch/GatewayChannel.h"
#include "dispatch/journal/JournalQuery.h"
#include "dispatch/journal/RunJournal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <mutex>

using namespace dispatch_test;
using journal::ItemState;

namespace {

QString testProgram(const QString &name) {
  return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

// The number a result line names.
QString phoneOfLine(const QString &line) {
  const QString mark = QStringLiteral(u"Номер телефона: ");
  const qsizetype at = line.indexOf(mark);
  return at < 0 ? QString() : line.mid(at + mark.size()).section(QLatin1Char('\r'), 0, 0);
}

// Short limits, so that a silent gateway costs a fraction of a second per recipient.
const gateway::HttpTimeouts shortLimits{std::chrono::milliseconds(500), std::chrono::milliseconds(300)};

// The demo gateway in a process of its own, answering at once.
class DemoGatewayProcess {
public:
  DemoGatewayProcess() {
    process.setProgram(qEnvironmentVariable("BL_BIN_DIR") + QStringLiteral("/brisklane-demo-gateway"));
    process.setArguments({"--port", "0", "--delivery-seconds", "0", "--url-file", dir.filePath("url")});
    process.start();
  }
  ~DemoGatewayProcess() {
    if (process.state() != QProcess::NotRunning) {
      ::kill(pid_t(process.processId()), SIGCONT);
      process.kill();
      process.waitForFinished();
    }
  }
  QString url() {
    QFile file(dir.filePath("url"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
  }
  void signal(int number) { ::kill(pid_t(process.processId()), number); }

  QTemporaryDir dir;
  QProcess process;
};

// Starts a simulated modem in a process of its own; its device path.
QString startModem(QProcess &modem) {
  modem.start(testProgram("modem_child"));
  if (!modem.waitForStarted() || !modem.waitForReadyRead(30000))
    return {};
  return QString::fromLocal8Bit(modem.readLine()).trimmed();
}

bool holdsFile(const QString &path) {
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
    if (QFileInfo(fds.filePath(fd)).symLinkTarget() == path)
      return true;
  return false;
}

} // namespace

class TestDispatchProcesses : public QObject {
  Q_OBJECT

  static constexpr int inFlight = 64;

private slots:
  void initTestCase() { keepTrafficLocal(); }

  // SIGKILL in the middle of a 1000-recipient run, 64 messages in flight: every recipient
  // whose line was shown has its outcome committed; the rest of the group keeps the reset or
  // has its committed outcome, and the other group is untouched.
  void dispatchKilledInTheMiddle() {
    DispatchDatabase data;
    data.setLimits(inFlight);
    data.addGroup(1);
    data.addGroup(2);
    data.addContacts(1, 1, 1000);
    data.addContacts(2, 1001, 10);
    const QString path = data.database.path();
    data.db.close(); // the run's process has the file alone

    LocalGateway gateway;
    gateway.setResponder([](const ReceivedRequest &r) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      return accepted({element(r.body, "PhoneNumber").right(6).toInt(), 0, 1});
    });
    AppFolder folder;
    pointAt(folder, gateway.url());

    QProcess child;
    child.start(testProgram("dispatch_child"), {path, folder.path(), "1"});
    QVERIFY(child.waitForStarted());
    QByteArray output;
    auto shownLines = [&] { return output.count("\nLINE ") + (output.startsWith("LINE ") ? 1 : 0); };
    while (shownLines() < 250 && child.state() == QProcess::Running) {
      child.waitForReadyRead(30000);
      output += child.readAllStandardOutput();
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(30000));
    output += child.readAllStandardOutput();
    QVERIFY2(!output.contains("END"), "the run ended before it was killed");
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    QSet<QString> shown;
    // Only whole lines count as shown.
    for (const QByteArray &line : output.left(output.lastIndexOf('\n')).split('\n'))
      if (line.startsWith("LINE "))
        shown.insert(phoneOfLine(QString::fromUtf8(line)));
    QVERIFY(shown.size() >= 250);

    data.db.open(path);
    int recordedWithoutLine = 0;
    for (int id = 1; id <= 1000; ++id) {
      const Status s = data.status(id);
      if (shown.contains(DispatchDatabase::phoneOf(id))) {
        QCOMPARE(s[0], QVariant(1));
        QVERIFY(s[1].isValid() && s[2].isValid());
        QCOMPARE(s.mid(3), (QVariantList{1, 0, id}));
      } else if (s[0] == QVariant(1)) {
        ++recordedWithoutLine;
        QCOMPARE(s.mid(3), (QVariantList{1, 0, id}));
      } else {
        QCOMPARE(s, (Status{2, QVariant(), QVariant(), 0, 0, QVariant()}));
      }
    }
    // Committed lines wait for the window until a window's worth (64) has gathered, and the
    // kill may cut the last batch (at most 64 more) while it is printed.
    QVERIFY2(recordedWithoutLine < 2 * inFlight, qPrintable(QString::number(recordedWithoutLine)));
    for (int id = 1001; id <= 1010; ++id)
      QCOMPARE(data.status(id), DispatchDatabase::earlier());
  }

  // Killed with SIGKILL at ten random moments of a 2,000-recipient run with 64 messages in
  // flight, each time started again and continued, the unknown recipients settled as an
  // operator who asked the gateway would: no number ever reaches the gateway twice, the
  // unknown ones offered are exactly those the gateway saw without a recorded answer and
  // those in the air (at most the 64 in flight), and at the end everyone is accepted once.
  void killedTenTimesAndContinued() {
    DispatchDatabase data;
    data.setLimits(inFlight);
    data.addGroup(1);
    data.addContacts(1, 1, 2000);
    const QString path = data.database.path();
    data.db.close();

    std::mutex mutex;
    QHash<QString, int> requests; // by phone
    LocalGateway gateway;
    gateway.setKeepRequests(false);
    gateway.setResponder([&](const ReceivedRequest &r) {
      const QString phone = element(r.body, "PhoneNumber");
      {
        std::lock_guard lock(mutex);
        ++requests[phone];
      }
      return accepted({phone.right(6).toInt(), 0, 1});
    });
    AppFolder folder;
    pointAt(folder, gateway.url());

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    qint32 run = 0;
    QString choice = QStringLiteral("leave");
    for (int kill = 0; kill <= 10; ++kill) {
      QStringList args{path, folder.path(), "1"};
      if (run != 0)
        args << "continue" << QString::number(run) << choice;
      QProcess child;
      child.start(testProgram("dispatch_child"), args);
      QVERIFY(child.waitForStarted());
      QByteArray output;
      const int killAfter = kill < 10 ? 1 + int(random.bounded(150u)) : -1;
      auto shownLines = [&] { return int(output.count("\nLINE ")) + (output.startsWith("LINE ") ? 1 : 0); };
      while (child.state() == QProcess::Running && (killAfter < 0 || shownLines() < killAfter)) {
        child.waitForReadyRead(1000);
        output += child.readAllStandardOutput();
      }
      if (child.state() == QProcess::Running)
        ::kill(pid_t(child.processId()), SIGKILL);
      QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(60000));
      output += child.readAllStandardOutput();
      QVERIFY2(
          killAfter >= 0 || output.contains("END"),
          qPrintable(
              QStringLiteral("seed %1: %2").arg(seed).arg(QString::fromUtf8(child.readAllStandardError()))));

      data.db.open(path);
      RunJournal(data.db).recoverInterrupted(QDateTime::currentDateTime());
      run = JournalQuery(data.db).latestRuns(1).value(0).run.id;
      if (run != 0) {
        QSet<QString> unknown, recorded, seen;
        for (const JournalItem &item : JournalQuery(data.db).unknownItems(run))
          unknown << item.phone;
        for (const JournalItem &item : JournalQuery(data.db).items(run))
          if (item.state == ItemState::Accepted)
            recorded << item.phone;
        {
          std::lock_guard lock(mutex);
          for (auto it = requests.cbegin(); it != requests.cend(); ++it) {
            QVERIFY2(it.value() == 1,
                     qPrintable(QStringLiteral("seed %1: %2 sent twice").arg(seed).arg(it.key())));
            seen << it.key();
          }
        }
        const QSet<QString> seenUnrecorded = seen - recorded;
        QVERIFY2(seenUnrecorded == (unknown & seen), qPrintable(QStringLiteral("seed %1").arg(seed)));
        QVERIFY2(unknown.size() <= inFlight, qPrintable(QStringLiteral("seed %1").arg(seed)));
        qInfo("kill %d: %lld recorded, %lld unknown (seed %u)", kill, qlonglong(recorded.size()),
              qlonglong(unknown.size()), seed);
        // What an operator who asked the gateway would do: those it got count as sent, the
        // others go again.
        QList<qint32> reached;
        for (const JournalItem &item : JournalQuery(data.db).unknownItems(run))
          if (seen.contains(item.phone))
            reached.append(item.contactId);
        RunJournal(data.db).countSent(run, reached);
        choice = QStringLiteral("again");
      }
      data.db.close();
    }

    data.db.open(path);
    QCOMPARE(requests.size(), 2000);
    const QList<JournalItem> items = JournalQuery(data.db).items(run);
    QCOMPARE(items.size(), 2000);
    for (const JournalItem &item : items)
      QVERIFY2(item.state == ItemState::Accepted, qPrintable(item.phone));
    QCOMPARE(JournalQuery(data.db).summary(run).run.state, journal::RunState::Finished);
    for (int id = 1; id <= 2000; id += 97)
      QCOMPARE(data.status(id).first(), QVariant(1));
  }

  // The gateway's process is killed, or frozen, in the middle: the message in hand may have
  // reached it, so it is unknown, and the run ends there within the time limits. The gateway
  // back, continuing sends to the untried alone.
  void gatewayGoneInTheMiddle_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("killed") << SIGKILL;
    QTest::newRow("frozen") << SIGSTOP;
  }
  void gatewayGoneInTheMiddle() {
    QFETCH(int, signalNumber);
    // One at a time: the test counts which message was in hand.
    auto demo = std::make_unique<DemoGatewayProcess>();
    QTRY_VERIFY_WITH_TIMEOUT(!demo->url().isEmpty(), 30000);
    AppFolder folder;
    pointAt(folder, demo->url());
    DispatchDatabase data;
    data.addGroup(1);
    data.addContacts(1, 1, 8);
    data.setLimits(1);
    RecordingWindow window;
    window.inputs = runInputs(data.db, QStringLiteral("[NAM]"));
    window.onLine = [&](int i) {
      if (i == 2)
        demo->signal(signalNumber);
    };
    DispatchRun run(
        data.db, window,
        {[] { return std::make_unique<GatewayChannel>(shortLimits); }, DispatchChannels::standard().modem});
    QElapsedTimer clock;
    clock.start();
    run.perform();
    QVERIFY2(clock.elapsed() < 60000, "the run waited beyond its time limits");
    QVERIFY(!window.end()->channelLost.isEmpty());
    const qint32 id = run.lastRun();
    QCOMPARE(JournalQuery(data.db).summary(id).run.state, journal::RunState::Failed);
    // The signal takes effect a moment after it is sent: a busy machine may let the gateway
    // accept one more first.
    const int accepted = JournalQuery(data.db).summary(id).accepted();
    QVERIFY2(accepted >= 3 && accepted <= 5, qPrintable(QString::number(accepted)));
    for (int contact = 1; contact <= accepted; ++contact) {
      QCOMPARE(data.status(contact)[0], QVariant(1));
      QCOMPARE(data.status(contact)[5], QVariant(contact)); // the demo's own numbers
    }
    // The next went out, or did not; nobody after it was tried.
    const QList<JournalItem> unknown = JournalQuery(data.db).unknownItems(id);
    QVERIFY(unknown.size() <= 1);
    QCOMPARE(JournalQuery(data.db).untried(id), 8 - accepted - int(unknown.size()));
    QCOMPARE(window.lines().size(), accepted + int(unknown.size()));

    int next = accepted + 1; // the demo's number of the next message it accepts
    if (signalNumber == SIGSTOP) {
      demo->signal(SIGCONT); // it now answers what it was sent
      next += int(unknown.size());
    } else {
      demo = std::make_unique<DemoGatewayProcess>();
      QTRY_VERIFY_WITH_TIMEOUT(!demo->url().isEmpty(), 30000);
      pointAt(folder, demo->url());
      next = 1;
    }
    window.onLine = nullptr;
    run.setRequest(
        {RunRequest::Kind::Continue, id,
         signalNumber == SIGSTOP ? journal::UnknownChoice::CountSent : journal::UnknownChoice::SendAgain});
    run.perform();
    QCOMPARE(JournalQuery(data.db).summary(id).run.state, journal::RunState::Finished);
    for (int contact = 1; contact <= 8; ++contact)
      QCOMPARE(data.status(contact)[0], QVariant(1));
    // The demo numbers what it accepts in order: nothing was sent to it twice.
    const int firstSentAgain = accepted + 1 + (signalNumber == SIGSTOP ? int(unknown.size()) : 0);
    for (int contact = firstSentAgain; contact <= 8; ++contact)
      QCOMPARE(data.status(contact)[5], QVariant(next++));
  }

  // The modem's process is killed in the middle: the run ends naming the port, the port is
  // released, and with a modem back, continuing sends to the untried alone.
  void modemKilledInTheMiddle() {
    auto modem = std::make_unique<QProcess>();
    const QString device = startModem(*modem);
    QVERIFY(device.startsWith(QLatin1String("/dev/")));
    PrivatePortMap ports;
    ports.map(1, device);

    DispatchDatabase data;
    data.addGroup(1);
    data.addContacts(1, 1, 5);
    RecordingWindow window;
    window.inputs = runInputs(data.db, QStringLiteral("Hi"), dispatch_channel::Modem, 1);
    window.onLine = [&](int i) {
      if (i == 1) {
        modem->kill();
        modem->waitForFinished();
      }
    };
    DispatchRun run(data.db, window);
    run.perform();
    QCOMPARE(run.PortError(), 0);
    QVERIFY2(window.end()->channelLost.startsWith(QLatin1String("COM1")),
             qPrintable(window.end()->channelLost));
    QVERIFY2(!holdsFile(device), "the run kept the port open");
    const qint32 id = run.lastRun();
    QCOMPARE(window.lines().size(), 2);
    QCOMPARE(JournalQuery(data.db).untried(id), 3);
    for (int contact = 3; contact <= 5; ++contact)
      QCOMPARE(data.status(contact), (Status{2, QVariant(), QVariant(), 0, 0, QVariant()}));

    modem = std::make_unique<QProcess>();
    ports.map(1, startModem(*modem));
    window.onLine = nullptr;
    run.setRequest({RunRequest::Kind::Continue, id, journal::UnknownChoice::Leave});
    run.perform();
    QCOMPARE(window.lines().size(), 5);
    for (int contact = 1; contact <= 5; ++contact) {
      QCOMPARE(data.status(contact)[0], QVariant(1));
      QCOMPARE(data.status(contact)[3], QVariant(1));
    }
    QCOMPARE(JournalQuery(data.db).summary(id).run.state, journal::RunState::Finished);
  }
};

QTEST_GUILESS_MAIN(TestDispatchProcesses)
#include "test_dispatch_processes.moc"
