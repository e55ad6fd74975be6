// The test message through the local gateway and through the modem simulator on a
// pseudo-terminal.
#include "GatewayFolder.h"
#include "GsmTestSetup.h"
#include "LocalGateway.h"
#include "ModemSimulator.h"
#include "data/Query.h"
#include "data/TDModule.h"
#include "dispatch/TestMessage.h"
#include "gateway/GatewayError.h"
#include "gsm/TWorkCom.h"
#include "support/TestDatabase.h"

#include <QtTest>

#include <memory>

// Drives TestMessage's two send paths. sendByGateway runs against a LocalGateway whose URL is
// handed to GatewayFolder and that answers with canned SOAP replies; the test checks the outcome
// and the single request's arguments. sendByModem runs against ModemSimulator devices mapped to
// port numbers by a PrivatePortMap made in init and dropped in cleanup, covering line settings,
// split and joined long texts, the port search and failures. A failure's text is the matching
// TestMessageTexts entry plus "\r\nError code: n". The last test reads stored serial settings
// through TDModule.
Q_DECLARE_METATYPE(SerialSettings)
namespace {

// The expected failure texts below are built from this same object, so they match whatever
// sendByModem composes from it.
const TestMessageTexts texts{QStringLiteral(u"Модем не найден"), QStringLiteral(u"Порт не открылся"),
                             QStringLiteral(u"Параметры порта не приняты")};

SerialSettings settings(qint32 rate, qint32 bits, qint32 stop, qint32 parity) {
  SerialSettings s;
  s.COMRATE = rate;
  s.COMBIT = bits;
  s.COMSTOPBIT = stop;
  s.COMPARITY = parity;
  return s;
}

// Port 0 makes sendByModem search for a modem and -1 means no port chosen; the default line is a
// value-initialised SerialSettings.
TestMessage::ModemRequest request(int port, const SerialSettings &line = {}) {
  TestMessage::ModemRequest r;
  r.portNumber = port;
  r.settings = line;
  r.phone = QStringLiteral("79001234567");
  r.text = QStringLiteral("Test");
  return r;
}

// The failure's text, empty when the message went out.
QString failureOf(const TestMessage::ModemRequest &r, int *portReady = nullptr) {
  // The callback only records the port reported ready; when it never runs, *portReady keeps the
  // caller's -1, which linkNotReady relies on.
  try {
    TestMessage::sendByModem(r, texts, [portReady](int n) {
      if (portReady)
        *portReady = n;
    });
    return {};
  } catch (const TestMessageError &e) {
    // Only TestMessageError becomes a text; any other exception escapes and fails the test.
    return e.text();
  }
}

} // namespace

class TestTestMessage : public QObject {
  Q_OBJECT

  std::unique_ptr<PrivatePortMap> ports_;

private slots:
  // A fresh map for each test keeps one test's port mappings out of the next.
  void init() { ports_ = std::make_unique<PrivatePortMap>(); }
  void cleanup() { ports_.reset(); }

  void gateway_data() {
    QTest::addColumn<CannedAnswer>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("messageId");
    QTest::addColumn<QString>("said"); // what the refusal shows
    // Three returned values mean accepted with the first as message id; "0", "-1" is a refusal
    // whose answer shows the values joined by ", "; a fault shows its fault string.
    QTest::newRow("accepted") << LocalGateway::soapAnswer("SendSMS", {"57", "0", "1"}) << true << 57 << QString();
    QTest::newRow("not accepted") << LocalGateway::soapAnswer("SendSMS", {"0", "-1"}) << false << 0
                                  << QStringLiteral("0, -1");
    QTest::newRow("fault") << LocalGateway::soapFault(QStringLiteral(u"Неверный пароль")) << false << 0
                           << QStringLiteral(u"Неверный пароль");
  }
  void gateway() {
    QFETCH(CannedAnswer, answer);
    QFETCH(bool, accepted);
    QFETCH(int, messageId);
    QFETCH(QString, said);
    LocalGateway server;
    GatewayFolder folder(server.url());
    server.answerWith(answer);
    const TestMessage::GatewayOutcome outcome =
        TestMessage::sendByGateway("login", "secret", "79001234567", QStringLiteral(u"Проверка связи"));
    QCOMPARE(outcome.accepted, accepted);
    QCOMPARE(outcome.messageId, messageId);
    QCOMPARE(outcome.answer, said);
    // Exactly one request: the send is not repeated after a refusal or fault.
    QCOMPARE(server.requests().size(), 1);
    const ReceivedRequest sent = server.requests().first();
    QCOMPARE(LocalGateway::operationOf(sent), QByteArray("SendSMS"));
    QCOMPARE(LocalGateway::argumentOf(sent, "Login"), QByteArray("login"));
    QCOMPARE(LocalGateway::argumentOf(sent, "Password"), QByteArray("secret"));
    QCOMPARE(LocalGateway::argumentOf(sent, "PhoneNumber"), QByteArray("79001234567"));
    QCOMPARE(QString::fromUtf8(LocalGateway::argumentOf(sent, "Message")), QStringLiteral(u"Проверка связи"));
  }

  void unreachableGatewayIsARefusal() {
    // An address nobody accepts gives an outcome that is not accepted with a nonempty answer, not
    // an exception.
    const RefusingPort nobody;
    GatewayFolder folder(nobody.url());
    const TestMessage::GatewayOutcome outcome = TestMessage::sendByGateway("l", "p", "79001234567", "x");
    QVERIFY(!outcome.accepted);
    QVERIFY(!outcome.answer.isEmpty());
  }

  // The link starts at the defaults; the stored settings reach the port only after the
  // initialisation, just before the message.
  void storedSettingsFollowTheInitialisation() {
    ModemSimulator modem;
    ports_->map(2, modem.devicePath());
    QCOMPARE(failureOf(request(2, settings(9600, 8, 2, 0))), QString());
    const QList<QByteArray> commands = modem.commands();
    const QList<quint32> speeds = modem.commandSpeeds();
    QCOMPARE(commands.size(), speeds.size());
    // Finds the first AT+CMGS= command, the message submission.
    qsizetype submit = 0;
    while (submit < commands.size() && !commands[submit].startsWith("AT+CMGS="))
      ++submit;
    // submit > 0 requires initialisation commands before it; submit < size requires that one was
    // found.
    QVERIFY2(submit > 0 && submit < commands.size(), commands.join(' ').constData());
    for (qsizetype i = 0; i < submit; ++i)
      QCOMPARE(speeds[i], 57600u);
    QCOMPARE(speeds[submit], 9600u);
    QCOMPARE(modem.messages().size(), 1);
  }

  void lineSettings_data() {
    QTest::addColumn<SerialSettings>("line");
    QTest::addColumn<QString>("error");
    QTest::newRow("defaults") << settings(57600, 8, 0, 0) << QString();
    // A parity code outside 0..4 means none: the line, which carries no parity, takes it.
    QTest::newRow("parity code 7 runs with no parity") << settings(57600, 8, 0, 7) << QString();
    QTest::newRow("stop-bit code 5 runs with one stop bit") << settings(115200, 8, 5, 0) << QString();
    // The simulated line refuses even parity, so sendByModem stops with code 3 and sends nothing;
    // data bits -1 ends the same way.
    QTest::newRow("even parity refused by the line")
        << settings(57600, 8, 0, 2) << texts.setState + QStringLiteral("\r\nError code: 3");
    QTest::newRow("no data bits chosen")
        << settings(57600, -1, 0, 0) << texts.setState + QStringLiteral("\r\nError code: 3");
  }
  void lineSettings() {
    QFETCH(SerialSettings, line);
    QFETCH(QString, error);
    ModemSimulator modem;
    ports_->map(4, modem.devicePath());
    QCOMPARE(failureOf(request(4, line)), error);
    QCOMPARE(modem.messages().size(), error.isEmpty() ? 1 : 0);
    // The port is free again, also after a refusal.
    TWorkCom again(4, QString());
    QCOMPARE(int(again.LastError), 0);
  }

  void longLatinTextGoesOutInTwoParts() {
    ModemSimulator modem;
    ports_->map(1, modem.devicePath());
    TestMessage::ModemRequest r = request(1);
    r.text = QString(200, u'a');
    const TestMessage::ModemOutcome outcome = TestMessage::sendByModem(r, texts);
    QVERIFY(outcome.accepted);
    QCOMPARE(outcome.partsSent, 2);
    const QList<ModemSimulator::Message> got = modem.messages();
    QCOMPARE(got.size(), 2);
    // Each part is a 5-character counter and at most 135 letters: 200 = 135 + 65, 140 characters
    // per part at most.
    QCOMPARE(got[0].text, "(1/2)" + QString(135, u'a'));
    QCOMPARE(got[1].text, "(2/2)" + QString(65, u'a'));
    QCOMPARE(got[0].number, QStringLiteral("79001234567"));
  }

  void longTextGoesOutJoinedWhenSetSo() {
    ModemSimulator modem;
    ports_->map(1, modem.devicePath());
    TestMessage::ModemRequest r = request(1);
    r.text = QString(200, u'a');
    r.longTexts = LongTextMode::Joined;
    const TestMessage::ModemOutcome outcome = TestMessage::sendByModem(r, texts);
    QVERIFY(outcome.accepted);
    QCOMPARE(outcome.partsSent, 2);
    const QList<ModemSimulator::Message> got = modem.messages();
    QCOMPARE(got.size(), 2);
    // First octet 51: a user data header; it opens the user data after the 11-digit address.
    const qsizetype header = QByteArrayView("0051000B91").size() + 12 + 6 + 2;
    for (int i = 0; i < 2; ++i) {
      QCOMPARE(got[i].pdu.mid(2, 2), QByteArray("51"));
      // 050003 opens a concatenation header with a one-octet reference; after the reference come
      // the part count 02 and the part number 01 or 02.
      QCOMPARE(got[i].pdu.mid(header, 6), QByteArray("050003"));
      QCOMPARE(got[i].pdu.mid(header + 8, 4),
               QByteArray("02") + QByteArray::number(i + 1).rightJustified(2, '0'));
    }
    QCOMPARE(got[0].pdu.mid(header + 6, 2), got[1].pdu.mid(header + 6, 2)); // one reference
  }

  void searchReportsThePortFound() {
    // Port 1 never answers and port 3 does, so the search with port 0 must pass port 1 and report
    // 3.
    ModemSimulator silent(ModemSimulator::Behaviour::Silent), modem;
    ports_->map(1, silent.devicePath());
    ports_->map(3, modem.devicePath());
    int ready = -1;
    QCOMPARE(failureOf(request(0), &ready), QString());
    QCOMPARE(ready, 3);
    QCOMPARE(modem.messages().size(), 1);
  }

  void linkNotReady_data() {
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("silentModemOnCom1");
    QTest::addColumn<QString>("error");
    // A search finding no modem gives code 2, a chosen port whose modem is silent gives 26, and an
    // unmapped or unchosen port gives 1.
    QTest::newRow("search, no modem anywhere")
        << 0 << true << texts.findPort + QStringLiteral("\r\nError code: 2");
    QTest::newRow("chosen port, silent modem")
        << 1 << true << texts.portFalse + QStringLiteral("\r\nError code: 26");
    QTest::newRow("chosen port without a device")
        << 5 << false << texts.portFalse + QStringLiteral("\r\nError code: 1");
    QTest::newRow("no port chosen") << -1 << false << texts.portFalse + QStringLiteral("\r\nError code: 1");
  }
  void linkNotReady() {
    QFETCH(int, port);
    QFETCH(bool, silentModemOnCom1);
    QFETCH(QString, error);
    ModemSimulator silent(ModemSimulator::Behaviour::Silent);
    if (silentModemOnCom1)
      ports_->map(1, silent.devicePath());
    int ready = -1;
    QCOMPARE(failureOf(request(port), &ready), error);
    // The ready callback never runs when the link fails.
    QCOMPARE(ready, -1);
    QVERIFY(silent.messages().isEmpty());
  }

  void storedSerialSettings() {
    TestDatabase db;
    {
      TDModule module;
      module.openAt(db.path());
      // NULL rate and stop bit, 7 data bits and parity code 7 are stored.
      Query q(module.IBTrDef,
              "UPDATE RB_OPTIONS SET COMRATE = NULL, COMBIT = 7, COMSTOPBIT = NULL, COMPARITY = 7");
      q.execute();
      // Committed and reopened through a second module, so the read sees the stored row.
      module.IBTrDef.commit();
    }
    TDModule module;
    module.openAt(db.path());
    const SerialSettings read = TestMessage::storedSerialSettings(&module.IBOptions);
    // A NULL rate reads as 57600 and a NULL stop bit as 0; bits 7 and parity code 7 come back as
    // stored.
    QCOMPARE(read.COMRATE, 57600);
    QCOMPARE(read.COMBIT, 7);
    QCOMPARE(read.COMSTOPBIT, 0);
    QCOMPARE(read.COMPARITY, 7);
    // Without an options dataset the defaults are returned, rate 57600.
    QCOMPARE(TestMessage::storedSerialSettings(nullptr).COMRATE, 57600);
  }
};

QTEST_GUILESS_MAIN(TestTestMessage)
#include "test_test_message.moc"
