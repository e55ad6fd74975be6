// A run over two simulated modems: the recipients are spread over both, each line names the
// port that sent it; a modem pulled out in the middle leaves its recipients to the other,
// nobody sent twice and nobody booked refused; with both gone the run ends naming both
// ports and the untried are left for continuing. Against a fresh database.
#include "DispatchFixture.h"
#include "GsmTestSetup.h"
#include "JournalReads.h"
#include "ModemSimulator.h"

#include "dispatch/DispatchRun.h"
#include "dispatch/journal/JournalQuery.h"

#include <QtTest>

#include <thread>

using namespace dispatch_test;
using journal::ItemState;

namespace {

constexpr int Waiting = int(ItemState::Waiting), Accepted = int(ItemState::Accepted),
              Unknown = int(ItemState::Unknown);

// Two modems on COM4 and COM5, a group of contacts, several messages in the air.
struct TwoModems {
  PrivatePortMap ports;
  ModemSimulator first, second;
  DispatchDatabase data;
  RecordingWindow window;

  explicit TwoModems(int contacts) {
    ports.map(4, first.devicePath());
    ports.map(5, second.devicePath());
    data.addGroup(1);
    data.addContacts(1, 1, contacts);
    data.setPause(0);
    data.setLimits(16);
    window.inputs = runInputs(data.db, QStringLiteral("Hi"), dispatch_channel::Modem, 4);
    window.inputs.morePorts = {5};
  }

  // How many times each number reached either modem.
  QMap<QString, int> received() {
    QMap<QString, int> count;
    for (const ModemSimulator *modem : {&first, &second})
      for (const ModemSimulator::Message &message : modem->messages())
        ++count[message.number];
    return count;
  }
  int linesNaming(const QString &port) const {
    int n = 0;
    for (const QString &line : window.lines())
      n += line.contains(QStringLiteral("(%1)").arg(port)) ? 1 : 0;
    return n;
  }
};

} // namespace

class TestDispatchModems : public QObject {
  Q_OBJECT

private slots:
  void bothModemsSend_data() {
    QTest::addColumn<int>("chosen"); // the port chosen beside the further COM5
    QTest::newRow("COM4 and COM5") << 4;
    QTest::newRow("the automatic search and COM5: the search finds COM4") << 0;
  }
  void bothModemsSend() {
    QFETCH(int, chosen);
    TwoModems setup(12);
    setup.window.inputs.portNumber = chosen;
    DispatchRun run(setup.data.db, setup.window);
    run.perform();
    QVERIFY(setup.first.catchUp());
    QVERIFY(setup.second.catchUp());
    QCOMPARE(run.PortError(), 0);
    QVERIFY(setup.window.end()->channelLost.isEmpty());
    const int byFirst = int(setup.first.messages().size());
    const int bySecond = int(setup.second.messages().size());
    QVERIFY2(byFirst > 0 && bySecond > 0, "a modem was left idle");
    QCOMPARE(byFirst + bySecond, 12);
    // Each line names the port that sent it.
    QCOMPARE(setup.window.lines().size(), 12);
    QCOMPARE(setup.linesNaming(QStringLiteral("COM4")), byFirst);
    QCOMPARE(setup.linesNaming(QStringLiteral("COM5")), bySecond);
    const QMap<QString, int> received = setup.received();
    QCOMPARE(received.size(), 12);
    for (auto it = received.cbegin(); it != received.cend(); ++it)
      QCOMPARE(it.value(), 1);
    for (int id = 1; id <= 12; ++id)
      QCOMPARE(setup.data.status(id)[0], QVariant(1));
    QCOMPARE(runState(setup.data.db, run.lastRun()), int(journal::RunState::Finished));
  }

  void oneModemGoesInTheMiddle_data() {
    QTest::addColumn<int>("sends"); // the first modem goes with this many AT+CMGS on record...
    QTest::addColumn<int>("pdus");  // ...and PDUs, before answering the last
    QTest::addColumn<int>("unknown");
    QTest::newRow("at its third send command: the other sends that message") << 3 << 2 << 0;
    QTest::newRow("after its third PDU, before the answer: that one is unknown") << 3 << 3 << 1;
  }
  void oneModemGoesInTheMiddle() {
    QFETCH(int, sends);
    QFETCH(int, pdus);
    QFETCH(int, unknown);
    constexpr int contacts = 20;
    TwoModems setup(contacts);
    setup.first.vanishAfter(sends, pdus);
    DispatchRun run(setup.data.db, setup.window);
    run.perform();
    QVERIFY(setup.first.vanished());
    QVERIFY(setup.second.catchUp());
    QVERIFY(setup.window.end()->channelLost.isEmpty());
    // Every number reached a modem exactly once: nothing twice, nothing left out.
    const QMap<QString, int> received = setup.received();
    QCOMPARE(received.size(), contacts);
    for (auto it = received.cbegin(); it != received.cend(); ++it)
      QCOMPARE(it.value(), 1);
    QCOMPARE(int(setup.first.messages().size()), pdus);
    QCOMPARE(int(setup.second.messages().size()), contacts - pdus);
    // The journal: accepted, but the one whose answer never came; nobody refused.
    const QMap<int, int> states = itemStates(setup.data.db, run.lastRun());
    QCOMPARE(int(states.size()), contacts);
    QCOMPARE(int(std::count(states.cbegin(), states.cend(), Unknown)), unknown);
    QCOMPARE(int(std::count(states.cbegin(), states.cend(), Accepted)), contacts - unknown);
    for (int id = 1; id <= contacts; ++id)
      QVERIFY2(setup.data.status(id)[4] != QVariant(22), "a recipient was booked refused");
    QCOMPARE(setup.linesNaming(QStringLiteral("COM5")), contacts - pdus);
    QCOMPARE(setup.linesNaming(QStringLiteral("COM4")), pdus);
    QCOMPARE(runState(setup.data.db, run.lastRun()), int(journal::RunState::Finished));
  }

  void everyModemGone() {
    constexpr int contacts = 10;
    TwoModems setup(contacts);
    setup.first.vanishAfter(2, 1);
    setup.second.vanishAfter(2, 1);
    DispatchRun run(setup.data.db, setup.window);
    run.perform();
    QVERIFY(setup.first.vanished());
    QVERIFY(setup.second.vanished());
    // The operator is told that both ports went.
    const QString lost = setup.window.end()->channelLost;
    QVERIFY2(lost.contains(QStringLiteral("COM4: ")) && lost.contains(QStringLiteral("COM5: ")), qPrintable(lost));
    const qint32 id = run.lastRun();
    const QMap<int, int> states = itemStates(setup.data.db, id);
    QCOMPARE(int(std::count(states.cbegin(), states.cend(), Accepted)), 2);
    QCOMPARE(int(std::count(states.cbegin(), states.cend(), Waiting)), contacts - 2);
    QCOMPARE(JournalQuery(setup.data.db).untried(id), contacts - 2);
    for (int contact = 1; contact <= contacts; ++contact)
      QVERIFY2(setup.data.status(contact)[4] != QVariant(22), "a recipient was booked refused");
  }

  // A stop while each modem waits for a PDU's answer (due long after the stop's half second
  // of grace): both waits end, those two are left unknown and the rest waiting.
  void stopWhileBothSend() {
    constexpr int contacts = 10;
    TwoModems setup(contacts);
    for (ModemSimulator *modem : {&setup.first, &setup.second})
      for (int i = 0; i < contacts; ++i)
        modem->scriptPdu(i, {{3000, "\r\n+CMGS: 1\r\n\r\nOK\r\n"}});
    DispatchRun run(setup.data.db, setup.window);
    std::thread sending([&run] { run.perform(); });
    const bool bothSending = setup.first.waitForReceived(0, 1) && setup.second.waitForReceived(0, 1);
    run.requestStop();
    sending.join();
    QVERIFY(bothSending);
    QVERIFY(setup.window.end()->stopRequested);
    const qint32 id = run.lastRun();
    const QMap<int, int> states = itemStates(setup.data.db, id);
    QCOMPARE(int(std::count(states.cbegin(), states.cend(), Unknown)), 2);
    QCOMPARE(int(std::count(states.cbegin(), states.cend(), Waiting)), contacts - 2);
    QCOMPARE(runState(setup.data.db, id), int(journal::RunState::Stopped));
    QCOMPARE(int(setup.first.messages().size() + setup.second.messages().size()), 2);
  }
};

QTEST_GUILESS_MAIN(TestDispatchModems)
#include "test_dispatch_modems.moc"
