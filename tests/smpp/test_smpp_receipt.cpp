// Delivery receipts read from deliver_sm, and matched to the parts sent whatever the form of
// their message ids.
#include "SmppGolden.h"
#include "smpp/DeliveryReceipt.h"
#include "smpp/MessageFields.h"
#include "smpp/Pdu.h"
#include "smpp/PduReaders.h"
#include "smpp/ReceiptMatcher.h"
#include "smpp/SmppError.h"

#include <QtTest>

using namespace smpp;
using Outcome = DeliveryReceipt::Outcome;

namespace {

// Gives the names the data rows use. "?" covers a value outside the four enumerators.
const char *outcomeName(Outcome outcome) {
  switch (outcome) {
  case Outcome::Pending:
    return "Pending";
  case Outcome::Delivered:
    return "Delivered";
  case Outcome::Undelivered:
    return "Undelivered";
  case Outcome::Expired:
    return "Expired";
  }
  return "?";
}

// The receipt esm_class makes receiptOf treat the message as a receipt. dataCoding keeps its
// default unless a row sets it.
MessageFields receiptMessage(const QByteArray &text, QList<Tlv> tlvs = {}) {
  MessageFields m;
  m.esmClass = esm_class::kReceipt;
  m.shortMessage = text;
  m.tlvs = std::move(tlvs);
  return m;
}

// Writes each UTF-16 unit high byte first, the order a UCS-2 short_message uses.
QByteArray utf16BigEndian(const QString &text) {
  QByteArray out;
  for (QChar c : text)
    out.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
  return out;
}

} // namespace

class TestSmppReceipt : public QObject {
  Q_OBJECT
private slots:
  void goldenReceipt();
  void receiptTexts_data();
  void receiptTexts();
  void receiptFields_data();
  void receiptFields();
  void receiptWithoutId();
  void sameMessage_data();
  void sameMessage();
  void matching_data();
  void matching();
};

void TestSmppReceipt::goldenReceipt() {
  const MessageFields m = readDeliverSm(parsePdu(goldenPdu(QStringLiteral("deliver_sm_receipt.hex"))));
  QCOMPARE(m.sourceAddress, QStringLiteral("79161234567"));
  QCOMPARE(m.destinationAddress, QStringLiteral("Brisklane"));
  // 0x04 is esm_class's delivery-receipt type.
  QCOMPARE(m.esmClass, quint8(0x04));
  QCOMPARE(m.dataCoding, quint8(0));
  QVERIFY(m.shortMessage.startsWith("id:0000A1B2 sub:001"));
  QCOMPARE(m.tlvs.size(), 2);

  const std::optional<DeliveryReceipt> r = receiptOf(m);
  QVERIFY(r);
  // The golden PDU carries the id both in its text and in a TLV, and the TLV's id is the one kept.
  QCOMPARE(r->messageId, QStringLiteral("a1b2")); // the TLV's id over the text's
  QCOMPARE(r->outcome, Outcome::Delivered);
  QCOMPARE(r->stat, QStringLiteral("DELIVRD"));
  QCOMPARE(r->error, QStringLiteral("000"));
}

void TestSmppReceipt::receiptTexts_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("id");
  QTest::addColumn<QString>("stat");
  QTest::addColumn<QString>("error");
  QTest::addColumn<QString>("outcome");
  QTest::newRow("the SMPP 3.4 appendix form")
      << "id:7220264051 sub:001 dlvrd:001 submit date:2612132340 done date:2612132341 stat:DELIVRD err:000 "
         "Text:Hello there"
      << "7220264051"
      << "DELIVRD"
      << "000"
      << "Delivered";
  QTest::newRow("undeliverable with an error")
      << "id:0A1B sub:001 dlvrd:000 submit date:2612132340 done date:2612132341 stat:UNDELIV err:001 text:"
      << "0A1B"
      << "UNDELIV"
      << "001"
      << "Undelivered";
  // Receipts may drop the sub, date and text fields; the fields present still parse.
  QTest::newRow("expired") << "id:55 sub:001 dlvrd:000 stat:EXPIRED err:000"
                           << "55"
                           << "EXPIRED"
                           << "000"
                           << "Expired";
  // REJECTD and DELETED are final and count as Undelivered. A missing err field leaves error
  // empty.
  QTest::newRow("rejected") << "id:56 stat:REJECTD err:045"
                            << "56"
                            << "REJECTD"
                            << "045"
                            << "Undelivered";
  QTest::newRow("deleted") << "id:57 stat:DELETED"
                           << "57"
                           << "DELETED"
                           << ""
                           << "Undelivered";
  // ENROUTE, ACCEPTD and UNKNOWN are not final, so they stay Pending.
  QTest::newRow("en route is not final") << "id:58 stat:ENROUTE err:000"
                                         << "58"
                                         << "ENROUTE"
                                         << "000"
                                         << "Pending";
  QTest::newRow("accepted is not final") << "id:59 stat:ACCEPTD"
                                         << "59"
                                         << "ACCEPTD"
                                         << ""
                                         << "Pending";
  QTest::newRow("unknown is not final") << "id:60 stat:UNKNOWN"
                                        << "60"
                                        << "UNKNOWN"
                                        << ""
                                        << "Pending";
  QTest::newRow("words written out") << "id:61 stat:DELIVERED"
                                     << "61"
                                     << "DELIVERED"
                                     << ""
                                     << "Delivered";
  // Keys match regardless of case, and underscores may replace the space in the date keys.
  QTest::newRow("upper-case keys, underscores in the dates")
      << "ID:62 SUB:001 DLVRD:001 SUBMIT_DATE:2612132340 DONE_DATE:2612132341 STAT:UNDELIVERABLE ERR:6"
      << "62"
      << "UNDELIVERABLE"
      << "6"
      << "Undelivered";
  // Fields may come in any order, with extra blanks around values.
  QTest::newRow("fields in another order, blanks doubled") << "stat:DELIVRD   err:0  id:  63 "
                                                           << "63"
                                                           << "DELIVRD"
                                                           << "0"
                                                           << "Delivered";
  // Everything after "text:" is the message's own text, so the id and stat it contains are
  // ignored.
  QTest::newRow("the message's text never counts")
      << "id:64 sub:001 dlvrd:000 stat:UNDELIV err:002 text:id:99 stat:DELIVRD"
      << "64"
      << "UNDELIV"
      << "002"
      << "Undelivered";
  // Text with no recognised field gives empty values and Pending.
  QTest::newRow("no receipt fields at all") << "Hello from a phone"
                                            << ""
                                            << ""
                                            << ""
                                            << "Pending";
}

void TestSmppReceipt::receiptTexts() {
  QFETCH(QString, text);
  QFETCH(QString, id);
  QFETCH(QString, stat);
  QFETCH(QString, error);
  QFETCH(QString, outcome);
  const DeliveryReceipt r = parseReceiptText(text);
  QCOMPARE(r.messageId, id);
  QCOMPARE(r.stat, stat);
  QCOMPARE(r.error, error);
  QCOMPARE(QString::fromLatin1(outcomeName(r.outcome)), outcome);
}

void TestSmppReceipt::receiptFields_data() {
  QTest::addColumn<MessageFields>("message");
  QTest::addColumn<QString>("id"); // "-" when it is not a receipt
  QTest::addColumn<QString>("stat");
  QTest::addColumn<QString>("error");
  QTest::addColumn<QString>("outcome");

  // Receipt-looking text with esm_class 0 is an ordinary message, so receiptOf returns nothing.
  MessageFields fromPhone = receiptMessage("id:1 stat:DELIVRD");
  fromPhone.esmClass = 0;
  QTest::newRow("a message from a phone") << fromPhone << "-"
                                          << ""
                                          << ""
                                          << "";
  QTest::newRow("text only") << receiptMessage("id:00FF stat:DELIVRD err:000") << "00FF"
                             << "DELIVRD"
                             << "000"
                             << "Delivered";
  // The message_state TLV decides the stat: 5 gives UNDELIV over the text's DELIVRD. A state that
  // agrees with the text (2) keeps the text's own word.
  QTest::newRow("message_state overrules the text")
      << receiptMessage("id:7 stat:DELIVRD err:000", {{tlv_tag::MessageState, QByteArray(1, '\x05')}}) << "7"
      << "UNDELIV"
      << "000"
      << "Undelivered";
  QTest::newRow("message_state agreeing keeps the text's word")
      << receiptMessage("id:7 stat:DELIVERED", {{tlv_tag::MessageState, QByteArray(1, '\x02')}}) << "7"
      << "DELIVERED"
      << ""
      << "Delivered";
  // The id comes NUL-terminated. network_error_code is a network-type octet then a two-octet code:
  // 0x0401 is 4 × 256 + 1 = 1025.
  QTest::newRow("TLVs without a text")
      << receiptMessage("", {{tlv_tag::ReceiptedMessageId, QByteArray("123abc\0", 7)},
                             {tlv_tag::MessageState, QByteArray(1, '\x03')},
                             {tlv_tag::NetworkErrorCode, QByteArray::fromHex("030401")}})
      << "123abc"
      << "EXPIRED"
      << "1025"
      << "Expired";
  // With short_message empty, the receipt text is taken from message_payload.
  QTest::newRow("receipt in message_payload")
      << receiptMessage("", {{tlv_tag::MessagePayload, "id:88 stat:REJECTD err:011"}}) << "88"
      << "REJECTD"
      << "011"
      << "Undelivered";
  MessageFields ucs2 =
      receiptMessage(utf16BigEndian(QStringLiteral("id:A0 stat:DELIVRD err:000 text:Привет")));
  // data_coding UCS-2 makes the text be decoded as UTF-16, not as single octets.
  ucs2.dataCoding = data_coding::kUcs2;
  QTest::newRow("receipt text in UCS-2") << ucs2 << "A0"
                                         << "DELIVRD"
                                         << "000"
                                         << "Delivered";
}

void TestSmppReceipt::receiptFields() {
  QFETCH(MessageFields, message);
  QFETCH(QString, id);
  QFETCH(QString, stat);
  QFETCH(QString, error);
  QFETCH(QString, outcome);
  const std::optional<DeliveryReceipt> r = receiptOf(message);
  if (id == QLatin1String("-")) {
    QVERIFY(!r);
    return;
  }
  QVERIFY(r);
  QCOMPARE(r->messageId, id);
  QCOMPARE(r->stat, stat);
  QCOMPARE(r->error, error);
  QCOMPARE(QString::fromLatin1(outcomeName(r->outcome)), outcome);
}

// A receipt with no id throws, whether the text lacks one or the TLV holds only its NUL.
void TestSmppReceipt::receiptWithoutId() {
  QVERIFY_THROWS_EXCEPTION(SmppError, receiptOf(receiptMessage("sub:001 stat:DELIVRD")));
  QVERIFY_THROWS_EXCEPTION(
      SmppError, receiptOf(receiptMessage("", {{tlv_tag::ReceiptedMessageId, QByteArray(1, '\0')}})));
}

// Ids match regardless of case and leading zeros, and a hex id matches its decimal value. An empty
// id matches nothing, not even another empty one.
void TestSmppReceipt::sameMessage_data() {
  QTest::addColumn<QString>("a");
  QTest::addColumn<QString>("b");
  QTest::addColumn<bool>("same");
  QTest::newRow("equal") << "abc-1"
                         << "abc-1" << true;
  QTest::newRow("case") << "abc-1"
                        << "ABC-1" << true;
  QTest::newRow("leading zeros") << "000123"
                                 << "123" << true;
  QTest::newRow("hex and decimal") << "0A1B2C3D"
                                   << "169552957" << true;
  QTest::newRow("decimal and hex, lower case") << "169552957"
                                               << "a1b2c3d" << true;
  QTest::newRow("64-bit hex and decimal") << "FFFFFFFFFFFFFFFF"
                                          << "18446744073709551615" << true;
  // 0xFF is 255, so FF and 256 are different messages.
  QTest::newRow("different numbers") << "FF"
                                     << "256" << false;
  QTest::newRow("different ids") << "12"
                                 << "13" << false;
  QTest::newRow("empty") << ""
                         << "" << false;
  QTest::newRow("zero") << "0"
                        << "0000" << true;
}

void TestSmppReceipt::sameMessage() {
  QFETCH(QString, a);
  QFETCH(QString, b);
  QFETCH(bool, same);
  QCOMPARE(ReceiptMatcher::sameMessage(a, b), same);
  // The comparison must give the same answer in both directions.
  QCOMPARE(ReceiptMatcher::sameMessage(b, a), same);
}

// Each expected entry gives a recipient and its part ids. settled holds what take must return for
// each receipt in turn.
void TestSmppReceipt::matching_data() {
  QTest::addColumn<QStringList>("expected"); // "recipient=id,id", in the order expected
  QTest::addColumn<QStringList>("receipts"); // "id STAT"
  QTest::addColumn<QStringList>("settled");  // per receipt: "recipient Outcome", or "-"

  QTest::newRow("hex answers, decimal receipts")
      << QStringList{"1=0A1B2C3D"} << QStringList{"169552957 DELIVRD"} << QStringList{"1 Delivered"};
  QTest::newRow("decimal answers, lower-case hex receipts")
      << QStringList{"1=169552957"} << QStringList{"a1b2c3d DELIVRD"} << QStringList{"1 Delivered"};
  QTest::newRow("leading zeros and case")
      << QStringList{"1=00ab12ef"} << QStringList{"AB12EF DELIVRD"} << QStringList{"1 Delivered"};
  // A recipient settles only when its last part is delivered; the earlier receipts return nothing.
  QTest::newRow("all parts must be delivered")
      << QStringList{"1=11,12,13"} << QStringList{"11 DELIVRD", "13 DELIVRD", "12 DELIVRD"}
      << QStringList{"-", "-", "1 Delivered"};
  // One undeliverable part settles the recipient at once. A later receipt for its other part
  // returns nothing.
  QTest::newRow("one part undeliverable settles at once")
      << QStringList{"1=21,22"} << QStringList{"22 UNDELIV", "21 DELIVRD"}
      << QStringList{"1 Undelivered", "-"};
  QTest::newRow("expired") << QStringList{"1=31"} << QStringList{"31 EXPIRED"} << QStringList{"1 Expired"};
  QTest::newRow("rejected") << QStringList{"1=32"} << QStringList{"32 REJECTD"}
                            << QStringList{"1 Undelivered"};
  QTest::newRow("not final, then delivered")
      << QStringList{"1=41"} << QStringList{"41 ENROUTE", "41 DELIVRD"} << QStringList{"-", "1 Delivered"};
  // A second receipt for the same part returns nothing and does not count toward the total.
  QTest::newRow("a part reported twice counts once")
      << QStringList{"1=51,52"} << QStringList{"51 DELIVRD", "51 DELIVRD", "52 DELIVRD"}
      << QStringList{"-", "-", "1 Delivered"};
  // An unknown id returns nothing and leaves the expected ids in place.
  QTest::newRow("unknown id") << QStringList{"1=61"} << QStringList{"62 DELIVRD", "61 DELIVRD"}
                              << QStringList{"-", "1 Delivered"};
  // 0x10 is 16, so receipt "16" could be either recipient. The id written the same way (2) wins,
  // and "10" then settles recipient 1.
  QTest::newRow("the same form wins over another")
      << QStringList{"1=10", "2=16"} << QStringList{"16 DELIVRD", "10 DELIVRD"}
      << QStringList{"2 Delivered", "1 Delivered"};
  // "31" matches only 1F read as hex (0x1F = 31). That shows receipts are decimal, so "16" goes to
  // 10 (0x10) and "22" to 16 (0x16).
  QTest::newRow("the form learned from an unambiguous receipt")
      << QStringList{"1=10", "2=16", "3=1F"} << QStringList{"31 DELIVRD", "16 DELIVRD", "22 DELIVRD"}
      << QStringList{"3 Delivered", "1 Delivered", "2 Delivered"};
  QTest::newRow("several recipients interleaved")
      << QStringList{"1=A1,A2", "2=B1", "3=C1,C2"}
      << QStringList{"c1 DELIVRD", "a1 DELIVRD", "b1 UNDELIV", "c2 DELIVRD", "a2 EXPIRED"}
      << QStringList{"-", "-", "2 Undelivered", "3 Delivered", "1 Expired"};
  // A second expect for the same recipient replaces the first ids, so 71 no longer counts.
  QTest::newRow("expected again replaces")
      << QStringList{"1=71", "1=72"} << QStringList{"71 DELIVRD", "72 DELIVRD"}
      << QStringList{"-", "1 Delivered"};
  // Both recipients keep id 81. The newer one, 2, takes the first receipt and recipient 1 the
  // next.
  QTest::newRow("a reused id belongs to the newest")
      << QStringList{"1=81", "2=81"} << QStringList{"81 DELIVRD", "81 DELIVRD"}
      << QStringList{"2 Delivered", "1 Delivered"};
  // An id past 64 bits still matches its other-case form.
  QTest::newRow("ids longer than 64 bits")
      << QStringList{"1=1234567890abcdef1234567890abcdef"}
      << QStringList{"1234567890ABCDEF1234567890ABCDEF DELIVRD"} << QStringList{"1 Delivered"};
}

void TestSmppReceipt::matching() {
  QFETCH(QStringList, expected);
  QFETCH(QStringList, receipts);
  QFETCH(QStringList, settled);
  ReceiptMatcher matcher;
  // The recipient comes before '=', and its comma-separated part ids after.
  for (const QString &e : expected)
    matcher.expect(e.section(u'=', 0, 0).toInt(), e.section(u'=', 1).split(u','));
  QCOMPARE(receipts.size(), settled.size());
  for (qsizetype i = 0; i < receipts.size(); ++i) {
    DeliveryReceipt r;
    r.messageId = receipts.at(i).section(u' ', 0, 0);
    r.stat = receipts.at(i).section(u' ', 1, 1);
    // The outcome is derived from the stat word just as a parsed receipt's would be.
    r.outcome = outcomeOfStat(r.stat);
    const std::optional<ReceiptMatcher::Settled> s = matcher.take(r);
    const QString got =
        s ? QStringLiteral("%1 %2").arg(s->recipient).arg(QLatin1String(outcomeName(s->outcome)))
          : QStringLiteral("-");
    QCOMPARE(got, settled.at(i));
    if (s)
      QCOMPARE(s->receipt.messageId, r.messageId);
  }
  // Every recipient must have settled by the end, leaving the matcher holding nothing.
  QVERIFY(matcher.empty());
}

QTEST_GUILESS_MAIN(TestSmppReceipt)
#include "test_smpp_receipt.moc"
