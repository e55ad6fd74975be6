// The SMPP PDUs the program writes and reads, byte for byte against golden files; the stream
// cut into PDUs; the parts a text goes out as.
#include "SmppGolden.h"
#include "gsm/SmsParts.h"
#include "smpp/CommandId.h"
#include "smpp/CommandStatus.h"
#include "smpp/Pdu.h"
#include "smpp/PduBuilders.h"
#include "smpp/PduReaders.h"
#include "smpp/SmppError.h"
#include "smpp/SubmitParts.h"

#include <QtTest>

using namespace smpp;

namespace {

// The bind and submit golden files hold these exact values, so any change here changes the
// expected bytes.
SmppSettings account() {
  SmppSettings s;
  s.systemId = QStringLiteral("brisk");
  s.password = QStringLiteral("secret");
  s.systemType = QStringLiteral("BULK");
  s.sourceAddress = QStringLiteral("Brisklane");
  s.sourceTon = 5;
  s.sourceNpi = 0;
  s.reports = true;
  return s;
}

// Address, type of number and numbering plan, in that order, as accountFieldsInEveryPart checks
// with another Destination.
const Destination kPhone{QStringLiteral("79161234567"), 1, 1};

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the literals only
// group the bytes by field.
QByteArray hex(const char *text) {
  return QByteArray::fromHex(text);
}

} // namespace

class TestSmppPdu : public QObject {
  Q_OBJECT
private slots:
  void framingAcrossPieces_data();
  void framingAcrossPieces();
  void brokenLength_data();
  void brokenLength();
  void goldenBind();
  void bindFieldsTooLong_data();
  void bindFieldsTooLong();
  void goldenSubmit_data();
  void goldenSubmit();
  void headerOnlyPdus_data();
  void headerOnlyPdus();
  void responsesRead_data();
  void responsesRead();
  void truncatedDeliverSm_data();
  void truncatedDeliverSm();
  void statusNames_data();
  void statusNames();
  void parts_data();
  void parts();
  void accountFieldsInEveryPart();
};

// The piece sizes feed the stream one byte at a time, split the 4-byte length (3), end right on it
// (4), straddle the 16-byte header (15, 16, 17), and deliver everything at once (1000).
void TestSmppPdu::framingAcrossPieces_data() {
  QTest::addColumn<int>("piece");
  for (int piece : {1, 3, 4, 15, 16, 17, 40, 1000})
    QTest::newRow(qPrintable(QStringLiteral("pieces of %1").arg(piece))) << piece;
}

void TestSmppPdu::framingAcrossPieces() {
  QFETCH(int, piece);
  const QByteArray bind = goldenPdu(QStringLiteral("bind_transceiver.hex"));
  const QByteArray link = enquireLinkPdu(7).toBytes();
  const QByteArray receipt = goldenPdu(QStringLiteral("deliver_sm_receipt.hex"));
  const QByteArray stream = bind + link + receipt;

  QByteArray buffer;
  QList<Pdu> got;
  // After each piece, takePdu is called until it returns nothing. It removes one complete PDU from
  // the front of the buffer and leaves a partial one in place.
  for (qsizetype at = 0; at < stream.size(); at += piece) {
    buffer += stream.mid(at, piece);
    while (const auto pdu = takePdu(buffer))
      got.append(*pdu);
  }
  // An empty buffer at the end means each PDU was cut at exactly its stated length, with nothing
  // left over or lost.
  QVERIFY(buffer.isEmpty());
  QCOMPARE(got.size(), 3);
  QCOMPARE(got.at(0), parsePdu(bind));
  QCOMPARE(got.at(1).commandId, command_id::EnquireLink);
  QCOMPARE(got.at(1).sequence, 7u);
  QVERIFY(got.at(1).body.isEmpty());
  QCOMPARE(got.at(2).toBytes(), receipt);
}

// Rows: a length of zero, 15 (shorter than the 16-byte header), 0x7fffffff, and text whose first
// four bytes are read as a length.
void TestSmppPdu::brokenLength_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("zero") << hex("00000000 00000015 00000000 00000001");
  QTest::newRow("shorter than the header") << hex("0000000f 00000015 00000000 00000001");
  QTest::newRow("huge") << hex("7fffffff 00000004");
  QTest::newRow("not SMPP at all") << QByteArray("GET / HTTP/1.1\r\n");
}

void TestSmppPdu::brokenLength() {
  QFETCH(QByteArray, bytes);
  // With only three bytes the length itself is incomplete, so takePdu waits instead of throwing.
  // The "huge" row holds just 8 bytes yet throws, so the error comes from the length alone, not
  // from waiting for a body.
  QByteArray start = bytes.first(3);
  QVERIFY(!takePdu(start)); // the length is not all there yet
  QByteArray buffer = bytes;
  QVERIFY_THROWS_EXCEPTION(SmppError, takePdu(buffer));
  QVERIFY_THROWS_EXCEPTION(SmppError, parsePdu(bytes));
}

void TestSmppPdu::goldenBind() {
  SmppSettings s = account();
  const QByteArray golden = goldenPdu(QStringLiteral("bind_transceiver.hex"));
  // Comparing hex text makes a mismatch print readable bytes.
  QCOMPARE(bindPdu(s, 1).toBytes().toHex(), golden.toHex());

  // A transmitter bind differs from the golden transceiver only in command_id; the body must be
  // identical.
  s.bind = SmppSettings::Bind::Transmitter;
  const Pdu transmitter = bindPdu(s, 1);
  QCOMPARE(transmitter.commandId, command_id::BindTransmitter);
  QCOMPARE(transmitter.body, parsePdu(golden).body);
}

// SMPP 3.4 sizes system_id, password and system_type at 16, 9 and 13 octets including the
// terminating NUL, so each length here is one too many. The last row breaks the ASCII rule
// instead.
void TestSmppPdu::bindFieldsTooLong_data() {
  QTest::addColumn<QString>("systemId");
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("systemType");
  QTest::newRow("system_id of 16") << QString(16, u'a') << "pw"
                                   << "";
  QTest::newRow("password of 9") << "id" << QString(9, u'p') << "";
  QTest::newRow("system_type of 13") << "id"
                                     << "pw" << QString(13, u't');
  QTest::newRow("password outside ASCII") << "id"
                                          << "пароль"
                                          << "";
}

void TestSmppPdu::bindFieldsTooLong() {
  QFETCH(QString, systemId);
  QFETCH(QString, password);
  QFETCH(QString, systemType);
  SmppSettings s = account();
  s.systemId = systemId;
  s.password = password;
  s.systemType = systemType;
  QVERIFY_THROWS_EXCEPTION(SmppError, bindPdu(s, 1));
}

// reference is the concatenation reference for joined texts, part selects which of the produced
// parts is compared, and sequence goes into the header.
void TestSmppPdu::goldenSubmit_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("reference");
  QTest::addColumn<int>("part");
  QTest::addColumn<int>("sequence");
  QTest::addColumn<QString>("golden");
  QTest::newRow("GSM 7-bit, one part")
      << QStringLiteral("Hello @ [€]") << 0 << 0 << 2 << "submit_sm_gsm7.hex";
  QTest::newRow("UCS-2, one part") << QStringLiteral("Привет, мир") << 0 << 0 << 3 << "submit_sm_ucs2.hex";
  // 152 'x' plus the euro sign's two septets would need 154, so the second part, index 1, starts
  // with the euro sign.
  QTest::newRow("GSM 7-bit, joined part")
      << QString(152, u'x') + QStringLiteral("€ and tail") << 0x2a << 1 << 4 << "submit_sm_gsm7_part.hex";
  QTest::newRow("UCS-2, joined part")
      << QString(67, u'Ж') + QStringLiteral("да, да") << 0x07 << 1 << 5 << "submit_sm_ucs2_part.hex";
}

void TestSmppPdu::goldenSubmit() {
  QFETCH(QString, text);
  QFETCH(int, reference);
  QFETCH(int, part);
  QFETCH(int, sequence);
  QFETCH(QString, golden);
  // All parts are produced, and the row's index selects the part encoded under its sequence
  // number.
  const QList<MessageFields> parts = submitParts(text, kPhone, account(), quint8(reference));
  QVERIFY(part < parts.size());
  QCOMPARE(submitSmPdu(parts.at(part), quint32(sequence)).toBytes().toHex(), goldenPdu(golden).toHex());
}

// Each of these is only a 16-byte header. Response ids have the top bit of command_id set,
// generic_nack carries its status, and deliver_sm_resp adds one NUL for an empty message_id,
// making 0x11.
void TestSmppPdu::headerOnlyPdus_data() {
  QTest::addColumn<Pdu>("pdu");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("enquire_link") << enquireLinkPdu(0x0102) << hex("00000010 00000015 00000000 00000102");
  QTest::newRow("enquire_link_resp") << enquireLinkRespPdu(9) << hex("00000010 80000015 00000000 00000009");
  QTest::newRow("unbind") << unbindPdu(3) << hex("00000010 00000006 00000000 00000003");
  QTest::newRow("unbind_resp") << unbindRespPdu(4) << hex("00000010 80000006 00000000 00000004");
  QTest::newRow("generic_nack") << genericNackPdu(5, command_status::ESME_RINVCMDID)
                                << hex("00000010 80000000 00000003 00000005");
  QTest::newRow("deliver_sm_resp: an empty message_id")
      << deliverSmRespPdu(0x7fffffff) << hex("00000011 80000005 00000000 7fffffff 00");
}

void TestSmppPdu::headerOnlyPdus() {
  QFETCH(Pdu, pdu);
  QFETCH(QByteArray, bytes);
  QCOMPARE(pdu.toBytes().toHex(), bytes.toHex());
  QCOMPARE(parsePdu(bytes), pdu);
}

// "!" marks rows whose reading throws: an id without its terminating NUL, and a command that is
// not a response.
void TestSmppPdu::responsesRead_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("value"); // "!" when reading throws
  QTest::newRow("submit_sm_resp, hex id")
      << hex("00000018 80000004 00000000 00000002 3061316232633300") << "0a1b2c3";
  QTest::newRow("submit_sm_resp, a refusal without a body")
      << hex("00000010 80000004 00000058 00000002") << "";
  QTest::newRow("submit_sm_resp, id without its end")
      << hex("00000013 80000004 00000000 00000002 313233") << "!";
  QTest::newRow("bind_transceiver_resp") << hex("00000015 80000009 00000000 00000001 534d534300") << "SMSC";
  QTest::newRow("bind_transmitter_resp refused") << hex("00000010 80000002 0000000e 00000001") << "";
  QTest::newRow("another command where a response was expected")
      << hex("00000010 00000015 00000000 00000001") << "!";
}

void TestSmppPdu::responsesRead() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, value);
  const Pdu pdu = parsePdu(bytes);
  // enquire_link is routed to readSubmitSmResp, so the non-response row throws there.
  auto read = [&pdu] {
    return pdu.commandId == command_id::SubmitSmResp || pdu.commandId == command_id::EnquireLink
               ? readSubmitSmResp(pdu)
               : readBindResp(pdu);
  };
  if (value == QLatin1String("!"))
    QVERIFY_THROWS_EXCEPTION(SmppError, read());
  else
    QCOMPARE(read(), value);
}

// Each cut takes that many octets off the end of the body, ending it inside a different field, as
// the comment above lists.
void TestSmppPdu::truncatedDeliverSm_data() {
  QTest::addColumn<int>("cut");
  // Within a TLV's value, its length, its tag, the first TLV's value, short_message, the flags,
  // the addresses.
  for (int cut : {1, 2, 4, 9, 16, 40, 100, 150})
    QTest::newRow(qPrintable(QStringLiteral("%1 octets short").arg(cut))) << cut;
}

void TestSmppPdu::truncatedDeliverSm() {
  QFETCH(int, cut);
  const Pdu whole = parsePdu(goldenPdu(QStringLiteral("deliver_sm_receipt.hex")));
  // The whole receipt must read cleanly with its two TLVs, so the throw below comes from the cut
  // alone.
  QCOMPARE(readDeliverSm(whole).tlvs.size(), 2);
  Pdu shortened = whole;
  shortened.body.chop(cut);
  QVERIFY_THROWS_EXCEPTION(SmppError, readDeliverSm(shortened));
}

// Only throttling and a full queue are marked as worth retrying later.
void TestSmppPdu::statusNames_data() {
  QTest::addColumn<quint32>("status");
  QTest::addColumn<QString>("described");
  QTest::addColumn<bool>("retryLater");
  QTest::newRow("ok") << 0x00u << "ESME_ROK: no error" << false;
  QTest::newRow("throttled") << 0x58u
                             << "ESME_RTHROTTLED: throttling error, the account's message rate was exceeded"
                             << true;
  QTest::newRow("queue full") << 0x14u << "ESME_RMSGQFUL: message queue full" << true;
  QTest::newRow("wrong password") << 0x0Eu << "ESME_RINVPASWD: invalid password" << false;
  QTest::newRow("bad destination") << 0x0Bu << "ESME_RINVDSTADR: invalid destination address" << false;
  QTest::newRow("submit failed") << 0x45u << "ESME_RSUBMITFAIL: submit_sm or submit_multi failed" << false;
  // A code with no known name is described as eight hex digits.
  QTest::newRow("a vendor's code") << 0x0400u << "0x00000400" << false;
}

void TestSmppPdu::statusNames() {
  QFETCH(quint32, status);
  QFETCH(QString, described);
  QFETCH(bool, retryLater);
  QCOMPARE(command_status::describe(status), described);
  QCOMPARE(command_status::isRetryLater(status), retryLater);
  // name is the text before the colon. With no colon, as in the vendor row, section returns the
  // whole description.
  QCOMPARE(command_status::name(status), described.section(QLatin1Char(':'), 0, 0));
}

// payloads counts each part's octets after the 6-octet UDH. secondStarts, when not empty, holds
// the first bytes the second part must begin with.
void TestSmppPdu::parts_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("dataCoding");
  QTest::addColumn<QList<int>>("payloads"); // octets of each part after the header
  QTest::addColumn<QByteArray>("secondStarts");
  const QString a = QStringLiteral("a");
  const QString zh = QStringLiteral("Ж");
  QTest::newRow("plain") << "Hello" << 0 << QList<int>{5} << QByteArray();
  // Each of these five characters is written as an escape plus a character, giving 10 septets.
  QTest::newRow("extension characters take two")
      << QStringLiteral("€[]{}") << 0 << QList<int>{10} << QByteArray();
  QTest::newRow("tab and grave accent stay GSM") << "a\tb`c" << 0 << QList<int>{5} << QByteArray();
  // A single message holds 160 septets, so 153 and 154 stay single. 158 'a' plus the two-septet
  // euro sign make exactly 160; one more 'a' makes 161, which splits as 153 + 8.
  QTest::newRow("153 septets: one message") << a.repeated(153) << 0 << QList<int>{153} << QByteArray();
  QTest::newRow("154 septets: one message") << a.repeated(154) << 0 << QList<int>{154} << QByteArray();
  QTest::newRow("160 septets with a euro sign: one message")
      << a.repeated(158) + QStringLiteral("€") << 0 << QList<int>{160} << QByteArray();
  QTest::newRow("161 septets with a euro sign: joined")
      << a.repeated(159) + QStringLiteral("€") << 0 << QList<int>{153, 8} << QByteArray();
  // Joined parts hold 153 septets each: 306 fills two, and 307 needs a third part of 1.
  QTest::newRow("306 septets: two parts") << a.repeated(306) << 0 << QList<int>{153, 153} << QByteArray();
  QTest::newRow("307 septets: three parts")
      << a.repeated(307) << 0 << QList<int>{153, 153, 1} << QByteArray();
  // 152 'a' leave one free septet, too few for the euro sign's escape pair, so the whole pair
  // opens part 2: 2 + 9 = 11.
  QTest::newRow("euro sign across the boundary moves whole")
      << a.repeated(152) + QStringLiteral("€ and tail") << 0 << QList<int>{152, 11} << hex("1b65");
  // 151 'a' plus '[' (2) fill 153, so ']' opens the second part: 2 + 9 = 11.
  QTest::newRow("bracket fills the first part, its pair opens the second")
      << a.repeated(151) + QStringLiteral("[] and tail") << 0 << QList<int>{153, 11} << hex("1b3e");
  // The first part takes 153 'a'. 151 'b' plus '{' fill the second, and '}' with 'x' make a third
  // part of 3.
  QTest::newRow("braces at the second boundary")
      << a.repeated(153) + QStringLiteral("b").repeated(151) + QStringLiteral("{}x") << 0
      << QList<int>{153, 153, 3} << QByteArray();
  // UCS-2 uses two octets per character. 70 characters fill one message (140); joined parts hold
  // 67 characters (134), so 71 characters split as 134 + 8.
  QTest::newRow("Cyrillic") << QStringLiteral("Привет") << 8 << QList<int>{12} << QByteArray();
  QTest::newRow("70 Cyrillic: one message") << zh.repeated(70) << 8 << QList<int>{140} << QByteArray();
  QTest::newRow("71 Cyrillic: joined") << zh.repeated(71) << 8 << QList<int>{134, 8} << hex("0416");
  QTest::newRow("134 Cyrillic: two parts") << zh.repeated(134) << 8 << QList<int>{134, 134} << QByteArray();
  QTest::newRow("135 Cyrillic: three parts")
      << zh.repeated(135) << 8 << QList<int>{134, 134, 2} << QByteArray();
  QTest::newRow("mixed Latin and Cyrillic go in UCS-2")
      << QStringLiteral("Hi, Мир! €5 [x]") << 8 << QList<int>{30} << QByteArray();
  // The 'Ы' forces UCS-2. It and 66 'a' fill 67 units, so the euro sign opens part 2 with '!' and
  // two 'a': 4 units, 8 octets.
  QTest::newRow("mixed, euro sign opens the second part")
      << QStringLiteral("Ы") + a.repeated(66) + QStringLiteral("€!") + a.repeated(2) << 8
      << QList<int>{134, 8} << hex("20ac0021");
  QTest::newRow("Latin letter outside GSM goes in UCS-2")
      << QStringLiteral("naïve") << 8 << QList<int>{10} << QByteArray();
  // By the expected sizes, the first part holds 67 units (134 octets) and the second 4 (8). The
  // surrogate checks in the loop confirm that neither part begins or ends with half a pair.
  QTest::newRow("a character beyond UCS-2 at the boundary")
      << zh.repeated(66) + QStringLiteral("😀") + zh.repeated(4) << 8 << QList<int>{134, 8} << QByteArray();
}

void TestSmppPdu::parts() {
  QFETCH(QString, text);
  QFETCH(int, dataCoding);
  QFETCH(QList<int>, payloads);
  QFETCH(QByteArray, secondStarts);
  // The reference is arbitrary but fixed, so the header each part must start with can be built
  // below.
  constexpr quint8 kReference = 0x9c;
  const QList<MessageFields> parts = submitParts(text, kPhone, account(), kReference);
  QCOMPARE(parts.size(), payloads.size());
  // The parts produced must match the count sms_parts gives for Joined mode.
  QCOMPARE(parts.size(), sms_parts::count(text, LongTextMode::Joined)); // as the modem counts
  const int n = int(parts.size());
  for (int i = 0; i < n; ++i) {
    const MessageFields &part = parts.at(i);
    QCOMPARE(part.dataCoding, quint8(dataCoding));
    // 0x40 is the UDH-indicator bit, set only when the text is split.
    QCOMPARE(part.esmClass, quint8(n > 1 ? 0x40 : 0x00));
    QByteArray payload = part.shortMessage;
    if (n > 1) {
      // UDHL 05, IEI 00 and IE length 03, then the reference, the total number of parts and this
      // part's 1-based index.
      const QByteArray header = hex("050003") + char(kReference) + char(n) + char(i + 1);
      QCOMPARE(payload.first(6).toHex(), header.toHex());
      payload.remove(0, 6);
    }
    QCOMPARE(payload.size(), payloads.at(i));
    // GSM text is one septet per octet, each below 0x80. A part must never end on the escape
    // octet, or the escaped character would be split across parts.
    if (dataCoding == 0) {
      QVERIFY(!payload.endsWith('\x1b'));
      for (char septet : payload)
        QVERIFY(quint8(septet) < 0x80);
    } else {
      // The first and last 16-bit units are read big-endian.
      const char16_t first = char16_t(quint8(payload.at(0)) << 8 | quint8(payload.at(1)));
      const char16_t last = char16_t(quint8(payload.at(payload.size() - 2)) << 8 | quint8(payload.back()));
      QVERIFY(!QChar::isLowSurrogate(first));
      QVERIFY(!QChar::isHighSurrogate(last));
    }
    if (i == 1 && !secondStarts.isEmpty())
      QCOMPARE(payload.first(secondStarts.size()).toHex(), secondStarts.toHex());
  }
}

// Without reports registered_delivery is 0. 200 'z' make two parts, and each must repeat the
// source and destination addressing.
void TestSmppPdu::accountFieldsInEveryPart() {
  SmppSettings s = account();
  s.reports = false;
  s.sourceAddress = QStringLiteral("79001112233");
  s.sourceTon = 1;
  s.sourceNpi = 1;
  const Destination national{QStringLiteral("9161234567"), 2, 1};
  const QList<MessageFields> parts = submitParts(QString(200, u'z'), national, s, 1);
  QCOMPARE(parts.size(), 2);
  for (const MessageFields &part : parts) {
    QCOMPARE(part.registeredDelivery, quint8(0));
    QCOMPARE(part.sourceAddress, s.sourceAddress);
    QCOMPARE(part.sourceTon, quint8(1));
    QCOMPARE(part.sourceNpi, quint8(1));
    QCOMPARE(part.destinationAddress, national.address);
    QCOMPARE(part.destTon, quint8(2));
    QCOMPARE(part.destNpi, quint8(1));
  }
}

QTEST_GUILESS_MAIN(TestSmppPdu)
#include "test_smpp_pdu.moc"
