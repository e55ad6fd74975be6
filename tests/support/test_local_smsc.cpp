// The local SMSC answers and records what a client sends: a bare socket client with PDUs written
// by hand, so the peer the SMPP tests rely on is checked apart from the program's own codec.
#include "support/LocalSmsc.h"

#include <QJsonArray>
#include <QtEndian>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Holds one SMPP PDU: the header's command id, status and sequence, plus the body after the
// 16-byte header. An id of 0 marks a read that got no PDU.
struct Pdu {
  quint32 id = 0;
  quint32 status = 0;
  quint32 sequence = 0;
  QByteArray body;
};

// SMPP C-Octet strings end in a NUL, so cString("") is a single zero byte.
QByteArray cString(const QByteArray &text) {
  return text + '\0';
}

QByteArray encode(const Pdu &pdu) {
  QByteArray bytes(16, '\0');
  // command_length counts the header too, so a 5-byte body gives 21. All four header fields are
  // big-endian.
  qToBigEndian<quint32>(quint32(16 + pdu.body.size()), bytes.data());
  qToBigEndian<quint32>(pdu.id, bytes.data() + 4);
  qToBigEndian<quint32>(pdu.status, bytes.data() + 8);
  qToBigEndian<quint32>(pdu.sequence, bytes.data() + 12);
  return bytes + pdu.body;
}

Pdu bindTransceiver(quint32 sequence, const QByteArray &systemId, const QByteArray &password) {
  // Fields follow the SMPP bind order: system_id, password, system_type "bulk", then three single
  // bytes and an empty address_range. The first of those bytes is checked below as
  // interface_version 0x34.
  return {0x00000009, 0, sequence,
          cString(systemId) + cString(password) + cString("bulk") + QByteArray("\x34\x01\x01", 3) +
              cString("")};
}

// A submit_sm from source "Brisk" (TON 5, NPI 0) to destination (TON 1, NPI 1).
Pdu submit(quint32 sequence, const QByteArray &destination, quint8 esmClass, quint8 dataCoding,
           const QByteArray &shortMessage, quint8 registeredDelivery = 0) {
  // Fields follow the submit_sm order: an empty service_type, the source TON/NPI and address, then
  // the destination TON/NPI and address.
  QByteArray body = cString("") + QByteArray("\x05\x00", 2) + cString("Brisk") + QByteArray("\x01\x01", 2) +
                    cString(destination);
  body += char(esmClass);
  body += QByteArray("\x00\x00", 2) + cString("") + cString(""); // protocol_id, priority, schedule, validity
  body += char(registeredDelivery);
  body += char(0); // replace_if_present_flag
  body += char(dataCoding);
  body += char(0); // sm_default_msg_id
  // sm_length is one byte, so a message here must stay within 255 bytes.
  body += char(shortMessage.size());
  body += shortMessage;
  return {0x00000004, 0, sequence, body};
}

// Writes each UTF-16 unit high byte first, so "П" (U+041F) gives 0x04 0x1F.
QByteArray ucs2(const QString &text) {
  QByteArray bytes;
  for (QChar c : text) {
    bytes += char(c.unicode() >> 8);
    bytes += char(c.unicode() & 0xff);
  }
  return bytes;
}

// A blocking client socket; every read gives up after ten seconds.
class Client {
public:
  explicit Client(quint16 port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // SO_RCVTIMEO makes a blocking recv give up after 10 s, which read() turns into an id-0 PDU.
    timeval timeout{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
  }
  ~Client() { ::close(fd_); }
  bool connected() const { return connected_; }

  bool send(const Pdu &pdu) {
    const QByteArray bytes = encode(pdu);
    // MSG_NOSIGNAL turns a write to a closed peer into a failed send instead of a SIGPIPE. A
    // partial write also counts as failure.
    return ::send(fd_, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
  }

  // The next PDU, or one with id 0 when the connection ends or stays silent.
  Pdu read() {
    QByteArray head = readExactly(16);
    // Fewer than 16 bytes means the peer closed the connection or the read timed out.
    if (head.size() < 16)
      return {};
    const auto length = qFromBigEndian<quint32>(head.constData());
    // The body length is command_length minus the 16-byte header. A body cut short comes back
    // shorter.
    return {qFromBigEndian<quint32>(head.constData() + 4), qFromBigEndian<quint32>(head.constData() + 8),
            qFromBigEndian<quint32>(head.constData() + 12), readExactly(int(length) - 16)};
  }

private:
  QByteArray readExactly(int size) {
    QByteArray bytes(size, '\0');
    int got = 0;
    while (got < size) {
      const ssize_t n = ::recv(fd_, bytes.data() + got, size_t(size - got), 0);
      // 0 means an orderly close and -1 an error or the timeout; either way the bytes gathered so
      // far are returned.
      if (n <= 0)
        return bytes.left(got);
      got += int(n);
    }
    return bytes;
  }

  int fd_ = -1;
  bool connected_ = false;
};

QJsonObject accountScenario() {
  return {{"accounts", QJsonArray{QJsonObject{{"system_id", "brisk"}, {"password", "secret"}}}}};
}

} // namespace

// Each test starts its own peer, so records never carry over from one test to the next.
class TestLocalSmsc : public QObject {
  Q_OBJECT

private slots:
  // Each row pairs credentials with the command_status the peer must answer.
  void bindAnsweredByAccount_data() {
    QTest::addColumn<QByteArray>("systemId");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<quint32>("status");
    QTest::newRow("known account") << QByteArray("brisk") << QByteArray("secret") << quint32(0);
    QTest::newRow("wrong password: ESME_RINVPASWD")
        << QByteArray("brisk") << QByteArray("guess") << quint32(0x0e);
    QTest::newRow("unknown system_id: ESME_RINVSYSID")
        << QByteArray("other") << QByteArray("secret") << quint32(0x0f);
  }

  void bindAnsweredByAccount() {
    QFETCH(QByteArray, systemId);
    QFETCH(QByteArray, password);
    QFETCH(quint32, status);
    LocalSmsc smsc(accountScenario());
    Client client(smsc.port());
    QVERIFY(client.connected());
    // The sequence 7 must come back unchanged in the answer.
    QVERIFY(client.send(bindTransceiver(7, systemId, password)));
    const Pdu answer = client.read();
    QCOMPARE(answer.id, quint32(0x80000009));
    QCOMPARE(answer.sequence, quint32(7));
    QCOMPARE(answer.status, status);

    const auto binds = smsc.received("bind_transceiver");
    QCOMPARE(binds.size(), 1);
    QCOMPARE(binds[0]["system_id"].toString(), QString::fromLatin1(systemId));
    QCOMPARE(binds[0]["password"].toString(), QString::fromLatin1(password));
    QCOMPARE(binds[0]["system_type"].toString(), "bulk");
    QCOMPARE(binds[0]["interface_version"].toInt(), 0x34);
    // The record also keeps the status the peer answered, so the file alone shows the outcome.
    QCOMPARE(binds[0]["answer"].toInt(), int(status));
  }

  // A UCS-2 part with its header is answered with the id in the submit form, recorded decoded,
  // and its receipt comes back in the receipt form, its answer recorded too.
  void submitAnsweredRecordedAndReceipted() {
    QJsonObject scenario = accountScenario();
    // With first_id 10, the upper-case hex form of width 8 gives the submit the id "0000000A". The
    // decimal receipt form makes the receipt name it "10".
    scenario["first_id"] = 10;
    scenario["message_id"] = QJsonObject{{"form", "hex"}, {"case", "upper"}, {"width", 8}};
    scenario["receipt_id"] = QJsonObject{{"form", "decimal"}};
    LocalSmsc smsc(scenario);
    Client client(smsc.port());
    QVERIFY(client.send(bindTransceiver(1, "brisk", "secret")));
    QCOMPARE(client.read().status, quint32(0));

    const QByteArray udh("\x05\x00\x03\x2a\x02\x01", 6);
    // esm_class 0x40 flags the UDH, data_coding 8 is UCS-2, and registered_delivery 1 asks for the
    // receipt read next.
    QVERIFY(client.send(submit(2, "79001234567", 0x40, 8, udh + ucs2(QStringLiteral("Привет")), 1)));
    const Pdu answer = client.read();
    QCOMPARE(answer.id, quint32(0x80000004));
    QCOMPARE(answer.status, quint32(0));
    // The submit_sm_resp body is the message id as a C-Octet string.
    QCOMPARE(answer.body, QByteArray("0000000A") + '\0');

    const Pdu receipt = client.read();
    QCOMPARE(receipt.id, quint32(0x00000005));
    QVERIFY2(receipt.body.contains("id:10 sub:001 dlvrd:001 "), receipt.body.constData());
    QVERIFY2(receipt.body.contains(" stat:DELIVRD err:000 text:"), receipt.body.constData());
    // Answering the receipt lets the peer record the deliver_sm_resp checked at the end.
    QVERIFY(client.send({0x80000005, 0, receipt.sequence, cString("")}));

    const auto submits = smsc.received("submit_sm");
    QCOMPARE(submits.size(), 1);
    const QJsonObject line = submits[0];
    QCOMPARE(line["source_addr"].toString(), "Brisk");
    QCOMPARE(line["source_addr_ton"].toInt(), 5);
    QCOMPARE(line["destination_addr"].toString(), "79001234567");
    QCOMPARE(line["dest_addr_npi"].toInt(), 1);
    QCOMPARE(line["esm_class"].toInt(), 0x40);
    QCOMPARE(line["data_coding"].toInt(), 8);
    QCOMPARE(line["registered_delivery"].toInt(), 1);
    QCOMPARE(line["udh"]["ref"].toInt(), 0x2a);
    QCOMPARE(line["udh"]["total"].toInt(), 2);
    QCOMPARE(line["udh"]["seq"].toInt(), 1);
    QCOMPARE(line["text"].toString(), QStringLiteral("Привет"));
    QCOMPARE(line["message_id"].toString(), "0000000A");
    // outstanding counts the requests still unanswered when this one arrived, itself included.
    QCOMPARE(line["outstanding"].toInt(), 1);

    // This response was only just sent, so its record is waited for rather than read at once.
    QVERIFY(smsc.waitForCount("deliver_sm_resp", 1));
    QCOMPARE(smsc.received("deliver_sm_resp")[0]["receipt_id"].toString(), "10");
  }

  // Scripted answers by the submit_sm's number: accepted, throttled, a generic_nack, then the
  // connection dropped with the fourth unanswered; a new connection binds and goes on.
  void scriptedAnswersAndDrop() {
    // Submit 1 has no entry and is accepted. Submit 2 gets ESME_RTHROTTLED (0x58), submit 3 a
    // generic_nack with status 0x08, and the 4th closes the connection unanswered.
    LocalSmsc smsc({{"submit_status", QJsonObject{{"2", "ESME_RTHROTTLED"}, {"3", "generic_nack"}}},
                    {"drop_after_submits", QJsonArray{4}}});
    {
      Client client(smsc.port());
      QVERIFY(client.send(bindTransceiver(1, "any", "any")));
      QCOMPARE(client.read().status, quint32(0));
      const QList<std::pair<quint32, quint32>> expected{
          {0x80000004, 0}, {0x80000004, 0x58}, {0x80000000, 0x08}};
      for (quint32 n = 0; n < 3; ++n) {
        QVERIFY(client.send(submit(2 + n, "7900", 0, 0, "x")));
        const Pdu answer = client.read();
        QCOMPARE(std::make_pair(answer.id, answer.status), expected[int(n)]);
        // Every answer, the nack included, carries its request's sequence.
        QCOMPARE(answer.sequence, 2 + n);
      }
      QVERIFY(client.send(submit(5, "7900", 0, 0, "x")));
      QCOMPARE(client.read().id, quint32(0)); // closed, unanswered
    }
    Client again(smsc.port());
    QVERIFY(again.send(bindTransceiver(1, "any", "any")));
    QCOMPARE(again.read().status, quint32(0));
    QVERIFY(again.send(submit(2, "7900", 0, 0, "x")));
    const Pdu answer = again.read();
    QCOMPARE(answer.status, quint32(0));
    QCOMPARE(answer.body, QByteArray("2") + '\0'); // the dropped request took no id

    QStringList answers;
    for (const QJsonObject &line : smsc.received("submit_sm"))
      answers << line["answer"].toVariant().toString();
    // Statuses are recorded in decimal (0x58 becomes "88"). The nack and the dropped request are
    // named, and the list ends with the second connection's accepted submit.
    QCOMPARE(answers, (QStringList{"0", "88", "generic_nack", "dropped", "0"}));
    QCOMPARE(smsc.received("bind_transceiver").size(), 2);
  }

  // Three requests in flight, answered in reverse once all three are in: the record counts
  // them outstanding one by one, which is what window tests read.
  void outOfOrderAnswersAndOutstandingCount() {
    // The peer holds answers until 3 requests are in, or 5 s pass, then sends them in reverse
    // order.
    LocalSmsc smsc({{"response_order", "reverse"}, {"order_group", 3}, {"order_flush_ms", 5000}});
    Client client(smsc.port());
    QVERIFY(client.send(bindTransceiver(1, "any", "any")));
    QCOMPARE(client.read().status, quint32(0));
    for (quint32 sequence = 2; sequence <= 4; ++sequence)
      QVERIFY(client.send(submit(sequence, "7900", 0, 0, QByteArray("Hi \x1b\x28you\x1b\x29"))));
    QList<quint32> answered;
    for (int i = 0; i < 3; ++i)
      answered << client.read().sequence;
    QCOMPARE(answered, (QList<quint32>{4, 3, 2}));

    const auto submits = smsc.received("submit_sm");
    QCOMPARE(submits.size(), 3);
    for (int i = 0; i < 3; ++i)
      QCOMPARE(submits[i]["outstanding"].toInt(), i + 1);
    QCOMPARE(submits[0]["text"].toString(), "Hi {you}"); // GSM 7-bit unpacked, braces escaped
  }
};

// QTEST_GUILESS_MAIN gives the tests a core application without a GUI, enough for the event loops
// in the waits.
QTEST_GUILESS_MAIN(TestLocalSmsc)
#include "test_local_smsc.moc"
