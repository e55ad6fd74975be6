// Status reports of the network through the simulated modem: a run that asks for them marks
// a recipient delivered (SEND 3) once every part of its message is reported delivered, and
// records a recipient the network gave up on; the refresh reads the reports the modem kept.
// Against a fresh database.
#include "DispatchFixture.h"
#include "GsmTestSetup.h"
#include "JournalReads.h"
#include "ModemSimulator.h"

#include "dispatch/DispatchRun.h"
#include "dispatch/ModemReportRefresh.h"
#include "dispatch/TRefreshThread.h"
#include "gsm/TSendSMS.h"

#include <QtTest>

using namespace dispatch_test;
using journal::ItemState;

namespace {

constexpr int Accepted = int(ItemState::Accepted), Delivered = int(ItemState::Delivered),
              Undelivered = int(ItemState::Undelivered);

using States = QMap<int, int>; // journal state by contact
using Sends = QMap<int, int>;  // SEND by contact
using Script = ModemSimulator::Script;

const QByteArray kAccepted1 = "\r\n+CMGS: 1\r\n\r\nOK\r\n";

} // namespace

Q_DECLARE_METATYPE(Script)

class TestDispatchModemReports : public QObject {
  Q_OBJECT

private slots:
  void reportsDuringTheRun_data() {
    QTest::addColumn<bool>("asked");       // the modem sub-page asks for reports
    QTest::addColumn<QString>("text");     // two parts when long (joined)
    QTest::addColumn<int>("status");       // every accepted part is followed by this report; -1 none
    QTest::addColumn<Script>("firstPdu");  // the answer to the first PDU, when scripted
    QTest::addColumn<Sends>("sends");
    QTest::addColumn<States>("states");
    const QString shortText = QStringLiteral("Hi");
    const QString longText = QStringLiteral("x").repeated(200);
    QTest::newRow("delivered") << true << shortText << 0 << Script{} << Sends{{1, 3}, {2, 3}}
                               << States{{1, Delivered}, {2, Delivered}};
    QTest::newRow("given up by the network")
        << true << shortText << 0x41 << Script{} << Sends{{1, 1}, {2, 1}}
        << States{{1, Undelivered}, {2, Undelivered}};
    QTest::newRow("still trying: stays sent") << true << shortText << 0x20 << Script{} << Sends{{1, 1}, {2, 1}}
                                              << States{{1, Accepted}, {2, Accepted}};
    QTest::newRow("not asked: the modem sends none") << false << shortText << 0 << Script{}
                                                     << Sends{{1, 1}, {2, 1}} << States{{1, Accepted}, {2, Accepted}};
    // The first recipient's parts are PDUs 0 and 1: only the second part's report comes.
    QTest::newRow("two parts: one report is not enough")
        << true << longText << 0 << Script{{0, kAccepted1}} << Sends{{1, 1}, {2, 3}}
        << States{{1, Accepted}, {2, Delivered}};
    QTest::newRow("two parts, both reported") << true << longText << 0 << Script{} << Sends{{1, 3}, {2, 3}}
                                              << States{{1, Delivered}, {2, Delivered}};
    // A report of an unknown reference inside the first answer changes nothing.
    QTest::newRow("unknown reference inside an answer")
        << true << shortText << -1
        << Script{{0, ModemSimulator::statusReport(200, DispatchDatabase::phoneOf(1), 0)}, {0, kAccepted1}}
        << Sends{{1, 1}, {2, 1}} << States{{1, Accepted}, {2, Accepted}};
  }
  void reportsDuringTheRun() {
    QFETCH(bool, asked);
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(Script, firstPdu);
    QFETCH(Sends, sends);
    QFETCH(States, states);
    PrivatePortMap ports;
    ModemSimulator modem;
    ports.map(3, modem.devicePath());
    modem.reportOnAccept(status);
    if (!firstPdu.isEmpty())
      modem.scriptPdu(0, firstPdu);
    DispatchDatabase data;
    data.addGroup(1);
    data.addContacts(1, 1, 2);
    RecordingWindow window;
    window.inputs = runInputs(data.db, text, dispatch_channel::Modem, 3);
    window.recipient.statusReports = asked;
    window.recipient.longTexts = LongTextMode::Joined;
    DispatchRun run(data.db, window);
    run.perform();
    QCOMPARE(window.counts().accepted, 2);
    for (const ModemSimulator::Message &m : modem.messages())
      QCOMPARE(m.reportRequested, asked);
    QCOMPARE(modem.commands().contains("AT+CNMI=2,1,0,1,0"), asked);
    for (auto it = sends.cbegin(); it != sends.cend(); ++it)
      QCOMPARE(data.status(it.key())[0], QVariant(it.value()));
    QCOMPARE(itemStates(data.db, run.lastRun()), states);
  }

  // The reports a modem kept (on the SIM, in its report memory) are read, matched to the
  // run's parts and deleted; a received message among them stays.
  void refreshReadsStoredReports() {
    PrivatePortMap ports;
    ModemSimulator modem;
    ports.map(3, modem.devicePath());
    DispatchDatabase data;
    data.addGroup(1);
    data.addContacts(1, 1, 3);
    RecordingWindow window;
    window.inputs = runInputs(data.db, QStringLiteral("Hi"), dispatch_channel::Modem, 3);
    window.recipient.statusReports = true;
    DispatchRun run(data.db, window);
    run.perform();
    QCOMPARE(window.counts().accepted, 3);
    const qint32 id = run.lastRun();
    QCOMPARE(itemStates(data.db, id), (States{{1, Accepted}, {2, Accepted}, {3, Accepted}}));

    // References 1..3 went to contacts 1..3, in order; contact 2's report names another number.
    const QByteArray deliver = "0004" "0B911732547698F0" "0000" "62213121400021" "024834";
    QByteArray list = "\r\n+CMGL: 1,1,,20\r\n" + deliver;
    const QList<std::tuple<int, int, QString, int>> stored = {
        {2, 1, DispatchDatabase::phoneOf(1), 0x00},
        {3, 2, QStringLiteral("79990000000"), 0x00},
        {4, 3, DispatchDatabase::phoneOf(3), 0x41}};
    for (const auto &[index, reference, phone, status] : stored)
      list += "\r\n+CMGL: " + QByteArray::number(index) + ",1,,24\r\n" +
              ModemSimulator::statusReportPdu(reference, phone, status);
    modem.setReply("AT+CMGL=4", list + "\r\n\r\nOK\r\n");
    modem.clearRecord();
    TSendSMS link(3, QString());
    QCOMPARE(int(link.LastError), 0);
    const DeliveryRefresh::Outcome outcome = ModemReportRefresh(data.db).run(link);
    QCOMPARE(outcome.databaseError, QString());
    QCOMPARE(outcome.asked, 3);
    QCOMPARE(outcome.marked, 1);
    QCOMPARE(data.status(1)[0], QVariant(3));
    QCOMPARE(data.status(2)[0], QVariant(1));
    QCOMPARE(data.status(3)[0], QVariant(1));
    QCOMPARE(itemStates(data.db, id), (States{{1, Delivered}, {2, Accepted}, {3, Undelivered}}));
    const QList<QByteArray> commands = modem.commands();
    QVERIFY(commands.contains("AT+CMGD=2") && commands.contains("AT+CMGD=3") && commands.contains("AT+CMGD=4"));
    QVERIFY(!commands.contains("AT+CMGD=1"));
  }

  // The refresh button's worker reads the modem chosen on the sub-page after the gateway's
  // pass; with none chosen it leaves the modem alone.
  void refreshWorkerReadsTheModem_data() {
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("send");
    QTest::newRow("the modem's port") << 3 << 3;
    QTest::newRow("no modem") << -1 << 1;
  }
  void refreshWorkerReadsTheModem() {
    QFETCH(int, port);
    QFETCH(int, send);
    PrivatePortMap ports;
    ModemSimulator modem;
    ports.map(3, modem.devicePath());
    DispatchDatabase data;
    data.addGroup(1);
    data.addContacts(1, 1, 1);
    RecordingWindow window;
    window.inputs = runInputs(data.db, QStringLiteral("Hi"), dispatch_channel::Modem, 3);
    window.recipient.statusReports = true;
    DispatchRun run(data.db, window);
    run.perform();
    modem.setReply("AT+CMGL=4", "\r\n+CMGL: 1,1,,24\r\n" +
                                    ModemSimulator::statusReportPdu(1, DispatchDatabase::phoneOf(1), 0) +
                                    "\r\n\r\nOK\r\n");
    modem.clearRecord();
    TRefreshThread worker(&data.db);
    worker.setModemPorts(port >= 0 ? QList<int>{port} : QList<int>{});
    QSignalSpy finished(&worker, &Worker::jobFinished);
    QVERIFY(worker.wake());
    QVERIFY(finished.wait(10000));
    QCOMPARE(data.status(1)[0], QVariant(send));
    QCOMPARE(worker.lastOutcome().marked, send == 3 ? 1 : 0);
    QCOMPARE(modem.commands().contains("AT+CMGL=4"), port >= 0);
  }

  // A run over two modems leaves each part's report on the modem that sent it: the refresh
  // reads every port of the list, the further ones too. A port that does not answer, or has
  // no device, is named and the others are still read.
  void refreshReadsEveryModemOfTheList_data() {
    QTest::addColumn<QList<int>>("read"); // the ports the refresh is given; COM4 and COM5 ran
    QTest::addColumn<bool>("secondRead");
    QTest::addColumn<QStringList>("unread");
    QTest::newRow("both modems of the run") << QList<int>{4, 5} << true << QStringList();
    QTest::newRow("the chosen port alone leaves the second's reports")
        << QList<int>{4} << false << QStringList();
    QTest::newRow("a silent modem first")
        << QList<int>{6, 4, 5} << true
        << QStringList{QStringLiteral("COM6: the modem did not answer; its status reports were not read")};
    QTest::newRow("a port without a device between")
        << QList<int>{4, 7, 5, 4} << true
        << QStringList{QStringLiteral("COM7: the port did not open; its status reports were not read")};
  }
  void refreshReadsEveryModemOfTheList() {
    QFETCH(QList<int>, read);
    QFETCH(bool, secondRead);
    QFETCH(QStringList, unread);
    PrivatePortMap ports;
    ModemSimulator first, second, silent(ModemSimulator::Behaviour::Silent);
    ports.map(4, first.devicePath());
    ports.map(5, second.devicePath());
    ports.map(6, silent.devicePath());
    constexpr int contacts = 12;
    DispatchDatabase data;
    data.addGroup(1);
    data.addContacts(1, 1, contacts);
    data.setPause(0);
    data.setLimits(16);
    RecordingWindow window;
    window.inputs = runInputs(data.db, QStringLiteral("Hi"), dispatch_channel::Modem, 4);
    window.inputs.morePorts = {5};
    window.recipient.statusReports = true;
    DispatchRun run(data.db, window);
    run.perform();
    QCOMPARE(window.counts().accepted, contacts);
    QVERIFY(first.catchUp());
    QVERIFY(second.catchUp());
    QVERIFY2(!first.messages().isEmpty() && !second.messages().isEmpty(), "a modem was left idle");

    // Each modem keeps a delivered report of every message it sent (references 1, 2, ...).
    QSet<QString> bySecond;
    for (ModemSimulator *modem : {&first, &second}) {
      QByteArray list;
      int reference = 0;
      for (const ModemSimulator::Message &m : modem->messages()) {
        ++reference;
        list += "\r\n+CMGL: " + QByteArray::number(reference) + ",1,,24\r\n" +
                ModemSimulator::statusReportPdu(reference, m.number, 0);
        if (modem == &second)
          bySecond.insert(m.number);
      }
      modem->setReply("AT+CMGL=4", list + "\r\n\r\nOK\r\n");
      modem->clearRecord();
    }
    TRefreshThread worker(&data.db);
    worker.setModemPorts(read);
    QSignalSpy finished(&worker, &Worker::jobFinished);
    QVERIFY(worker.wake());
    QVERIFY(finished.wait(20000));
    const DeliveryRefresh::Outcome outcome = worker.lastOutcome();
    QCOMPARE(outcome.databaseError, QString());
    QCOMPARE(outcome.unreadModems, unread);
    QCOMPARE(outcome.asked, contacts);
    QCOMPARE(outcome.marked, secondRead ? contacts : contacts - int(bySecond.size()));
    for (int id = 1; id <= contacts; ++id) {
      const bool viaSecond = bySecond.contains(DispatchDatabase::phoneOf(id));
      QCOMPARE(data.status(id)[0], QVariant(viaSecond && !secondRead ? 1 : 3));
    }
    QCOMPARE(second.commands().contains("AT+CMGL=4"), secondRead);
    // The listed port is read once, however often it is named.
    QCOMPARE(first.commands().count("AT+CMGL=4"), 1);
  }
};

QTEST_GUILESS_MAIN(TestDispatchModemReports)
#include "test_dispatch_modem_reports.moc"
