// A run through the simulated modem when the modem misbehaves: a device pulled out in the
// middle (its pseudo-terminal closed) ends the run naming the port and leaves everyone not
// tried for continuing, nobody booked refused; a refusal's line names the +CMS ERROR and its
// meaning. Against a fresh database.
#include "DispatchFixture.h"
#include "GsmTestSetup.h"
#include "JournalReads.h"
#include "ModemSimulator.h"

#include "dispatch/DispatchRun.h"
#include "dispatch/journal/JournalQuery.h"
#include "gsm/SerialPort.h"

#include <QtTest>

#include <cerrno>

using namespace dispatch_test;
using journal::ItemState;

Q_DECLARE_METATYPE(LongTextMode)

namespace {

constexpr int Waiting = int(ItemState::Waiting), Accepted = int(ItemState::Accepted),
              Unknown = int(ItemState::Unknown);

using States = QMap<int, int>; // journal state by contact

// A contact's status columns after it was reset for the run and never tried.
Status untouched() {
  return {2, QVariant(), QVariant(), 0, 0, QVariant()};
}

} // namespace

class TestDispatchModem : public QObject {
  Q_OBJECT

private slots:
  void deviceGoneInTheMiddle_data() {
    QTest::addColumn<int>("sends"); // the modem goes with this many AT+CMGS on record...
    QTest::addColumn<int>("pdus");  // ...and PDUs, before answering the last
    QTest::addColumn<int>("lines"); // the unknown one's line says the port went
    QTest::addColumn<States>("states");
    QTest::newRow("at the third send command: the third never left")
        << 3 << 2 << 2 << States{{1, Accepted}, {2, Accepted}, {3, Waiting}, {4, Waiting}, {5, Waiting}};
    QTest::newRow("after the third PDU, before its answer: the third is unknown")
        << 3 << 3 << 3 << States{{1, Accepted}, {2, Accepted}, {3, Unknown}, {4, Waiting}, {5, Waiting}};
  }
  void deviceGoneInTheMiddle() {
    QFETCH(int, sends);
    QFETCH(int, pdus);
    QFETCH(int, lines);
    QFETCH(States, states);
    PrivatePortMap ports;
    auto modem = std::make_unique<ModemSimulator>();
    ports.map(4, modem->devicePath());
    modem->vanishAfter(sends, pdus);
    DispatchDatabase data;
    data.addGroup(1);
    data.addContacts(1, 1, 5);
    RecordingWindow window;
    window.inputs = runInputs(data.db, QStringLiteral("Hi"), dispatch_channel::Modem, 4);
    DispatchRun run(data.db, window);
    run.perform();
    QVERIFY(modem->vanished());
    QCOMPARE(run.PortError(), 0);
    // The operator is told which port went and why.
    QCOMPARE(window.end()->channelLost, QStringLiteral("COM4: ") + SerialError(EIO).text());
    QCOMPARE(window.lines().size(), lines);
    if (lines == 3)
      QVERIFY(window.lines().last().endsWith(window.end()->channelLost));
    const qint32 id = run.lastRun();
    QCOMPARE(itemStates(data.db, id), states);
    QCOMPARE(runState(data.db, id), int(journal::RunState::Failed));
    int untried = 0;
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
      if (it.value() == Waiting) {
        ++untried;
        QCOMPARE(data.status(it.key()), untouched());
      }
      QVERIFY2(data.status(it.key())[4] != QVariant(22), "a recipient was booked refused");
    }
    QCOMPARE(JournalQuery(data.db).untried(id), untried);

    // With the modem back, continuing sends to the untried alone.
    modem = std::make_unique<ModemSimulator>();
    ports.map(4, modem->devicePath());
    run.setRequest({RunRequest::Kind::Continue, id, journal::UnknownChoice::Leave});
    run.perform();
    QVERIFY(modem->catchUp());
    QCOMPARE(int(modem->messages().size()), untried);
    for (auto it = states.cbegin(); it != states.cend(); ++it)
      if (it.value() == Waiting)
        QCOMPARE(data.status(it.key())[0], QVariant(1));
  }

  // The refusal's line gives the code and what it means; the contact keeps code 22.
  void refusalNamesTheCmsError() {
    PrivatePortMap ports;
    ModemSimulator modem;
    ports.map(2, modem.devicePath());
    modem.refusePdu(1, "\r\n+CMS ERROR: 38\r\n");
    DispatchDatabase data;
    data.addGroup(1);
    data.addContacts(1, 1, 3);
    RecordingWindow window;
    window.inputs = runInputs(data.db, QStringLiteral("Hi"), dispatch_channel::Modem, 2);
    DispatchRun run(data.db, window);
    run.perform();
    QCOMPARE(window.lines().size(), 3);
    QCOMPARE(window.lines().at(1),
             QStringLiteral(u"При отправке сообщения \"Hi\" произошла ошибка. Номер телефона: %1\r\n"
                            u"Ответ оператора: +CMS ERROR: 38 (network out of order)")
                 .arg(DispatchDatabase::phoneOf(2)));
    QCOMPARE(data.status(2)[4], QVariant(22));
    QCOMPARE(data.status(3)[0], QVariant(1)); // the run goes on after a refusal
  }

  // The run sends a long text as the modem sub-page is set: numbered, or joined by a header.
  void longTextsFollowTheSetting_data() {
    QTest::addColumn<LongTextMode>("mode");
    QTest::addColumn<QByteArray>("firstOctet");
    QTest::newRow("numbered") << LongTextMode::Numbered << QByteArray("11");
    QTest::newRow("joined") << LongTextMode::Joined << QByteArray("51");
  }
  void longTextsFollowTheSetting() {
    QFETCH(LongTextMode, mode);
    QFETCH(QByteArray, firstOctet);
    PrivatePortMap ports;
    ModemSimulator modem;
    ports.map(2, modem.devicePath());
    DispatchDatabase data;
    data.addGroup(1);
    data.addContacts(1, 1, 2);
    RecordingWindow window;
    window.inputs = runInputs(data.db, QString(200, u'a'), dispatch_channel::Modem, 2);
    window.recipient.longTexts = mode;
    DispatchRun run(data.db, window);
    run.perform();
    const QList<ModemSimulator::Message> got = modem.messages();
    QCOMPARE(got.size(), 4); // two parts each
    for (const ModemSimulator::Message &m : got)
      QCOMPARE(m.pdu.mid(2, 2), firstOctet);
    QCOMPARE(got.first().text.startsWith(QStringLiteral("(1/2)")), mode == LongTextMode::Numbered);
  }
};

QTEST_GUILESS_MAIN(TestDispatchModem)
#include "test_dispatch_modem.moc"
