// The PDU texts, the GSM alphabet and the cutting of long texts, without a modem.
#include "GoldenFile.h"
#include "gsm/GsmAlphabet.h"
#include "gsm/PduEncoder.h"
#include "gsm/SmsParts.h"
#include "gsm/SmsSplit.h"

#include <QtTest>

// Each check pairs a _data slot, which builds named rows, with a slot that fetches the columns and
// compares one encoder or splitter result per row.
class TestGsmEncoding : public QObject {
  Q_OBJECT
private slots:
  void encodePhone_data();
  void encodePhone();
  void packSeptets_data();
  void packSeptets();
  void ucs2_data();
  void ucs2();
  void alphabet_data();
  void alphabet();
  void goldenSubmission_data();
  void goldenSubmission();
  void slices_data();
  void slices();
  void escapeNeverSplit();
  void goldenJoinedPart_data();
  void goldenJoinedPart();
  void exactCount_data();
  void exactCount();
  void countWithoutTheTextAgrees();
};

// Digits are paired and swapped low nibble first. An odd count ends with a filler F, as in
// "71234567890" becoming "17 32 54 76 98 F0". Even counts get no filler, and an empty number
// encodes as empty.
void TestGsmEncoding::encodePhone_data() {
  QTest::addColumn<QString>("number");
  QTest::addColumn<QString>("address");
  QTest::newRow("eleven digits") << "71234567890"
                                 << "1732547698F0";
  QTest::newRow("ten digits: no filler") << "7123456789"
                                         << "1732547698";
  QTest::newRow("twelve digits") << "380123456789"
                                 << "831032547698";
  QTest::newRow("empty") << ""
                         << "";
}

// The encoder's hex text must match the row exactly, case included.
void TestGsmEncoding::encodePhone() {
  QFETCH(QString, number);
  QFETCH(QString, address);
  QCOMPARE(pdu::EncodePhone(number), address);
}

// Rows cover packing across octet boundaries, the escape into the extension table, and characters
// taken as neighbours in the alphabet.
void TestGsmEncoding::packSeptets_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("packed");
  QTest::newRow("Hi") << "Hi"
                      << "C834";
  QTest::newRow("hellohello") << "hellohello"
                              << "E8329BFD4697D9EC37";
  QTest::newRow("empty") << ""
                         << "";
  // Eight septets fill exactly seven octets; the ninth starts a new one.
  QTest::newRow("eight septets") << "12345678"
                                 << "31D98C56B3DD70";
  QTest::newRow("nine septets") << "123456789"
                                << "31D98C56B3DD7039";
  QTest::newRow("commercial at is septet 00") << "@"
                                              << "00";
  QTest::newRow("dollar and underscore") << "$_"
                                         << "8208";
  // A bracket costs two septets, the escape and its code, so one character packs into two octets.
  QTest::newRow("bracket takes escape and code") << "["
                                                 << "1B1E";
  QTest::newRow("euro from the extension table") << u"€"_qs << "9B32";
  // A tab must pack to the same octets as a blank, so the row's result equals that of "a b".
  QTest::newRow("tab goes as a blank") << "a\tb"
                                       << "619018"; // same as "a b"
  QTest::newRow("grave accent goes as an apostrophe") << "`"
                                                      << "27";
}

void TestGsmEncoding::packSeptets() {
  QFETCH(QString, text);
  QFETCH(QString, packed);
  QCOMPARE(pdu::PackSeptets(text), packed);
}

// Each character becomes four hex digits, high byte first. Characters of cp1251 keep their own
// code, and any other character becomes a question mark.
void TestGsmEncoding::ucs2_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("hex");
  QTest::newRow("Да") << u"Да"_qs << "04140430";
  QTest::newRow("Ё ё capital and small") << u"Ёё"_qs << "04010451";
  QTest::newRow("А Я а я ends") << u"АЯая"_qs << "0410042F0430044F";
  QTest::newRow("numero sign") << u"№"_qs << "2116";
  QTest::newRow("ascii blank and tilde") << " ~"
                                         << "0020007E";
  QTest::newRow("grave accent keeps its code") << "`"
                                               << "0060";
  // Every character of cp1251 goes as itself.
  QTest::newRow("CR LF tab") << "\r\n\t"
                             << "000D000A0009";
  QTest::newRow("guillemets, dashes, euro") << u"«»—–€"_qs << "00AB00BB2014201320AC";
  QTest::newRow("quotation marks, ellipsis, bullet") << u"„“”‘’…•"_qs << "201E201C201D2018201920262022";
  QTest::newRow("Ukrainian and Belarusian letters")
      << u"ЄєІіЇїҐґЎў"_qs << "04040454040604560407045704900491040E045E";
  QTest::newRow("Serbian and Macedonian letters")
      << u"ЂђЉљЊњЋћЏџЃѓЌќЅѕЈј"_qs
      << "0402045204090459040A045A040B045B040F045F04030453040C045C0405045504080458";
  QTest::newRow("signs") << u"©®™°±§¶µ¤¦¬·"_qs << "00A900AE212200B000B100A700B600B500A400A600AC00B7";
  QTest::newRow("no-break space and soft hyphen") << u"\u00A0\u00AD"_qs << "00A000AD";
  QTest::newRow("control characters, Ctrl-Z too")
      << QString(QChar(1)) + QChar(26) + QChar(127) << "0001001A007F";
  // Both a Latin letter outside cp1251 and a CJK character must come out as 003F.
  QTest::newRow("outside cp1251: a question mark") << u"ä\u4E2D"_qs << "003F003F";
}

void TestGsmEncoding::ucs2() {
  QFETCH(QString, text);
  QFETCH(QString, hex);
  QCOMPARE(pdu::TextToUcs2Hex(text), hex);
}

// The septets column counts units of the 7-bit alphabet. It is checked only for rows that are GSM
// text.
void TestGsmEncoding::alphabet_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("gsm");
  QTest::addColumn<int>("septets");
  QTest::newRow("empty is 7-bit") << "" << true << 0;
  QTest::newRow("plain ascii") << "Hello, world!" << true << 13;
  QTest::newRow("CR LF belong to the alphabet") << "a\r\nb" << true << 4;
  // Eight extension characters take an escape each, so 8 characters count 16 septets.
  QTest::newRow("extension characters count two") << "^{}\\[~]|" << true << 16;
  QTest::newRow("grave accent goes as an apostrophe") << "a`b" << true << 3;
  QTest::newRow("tab goes as a blank") << "a\tb" << true << 3;
  QTest::newRow("form feed is an extension character") << "a\fb" << true << 4;
  // A single Cyrillic letter makes the whole text non-GSM, so its septet count is not checked.
  QTest::newRow("one Cyrillic letter") << u"Hi д"_qs << false << 0;
  QTest::newRow("Latin letters of the alphabet") << u"é£¥§"_qs << true << 4;
}

void TestGsmEncoding::alphabet() {
  QFETCH(QString, text);
  QFETCH(bool, gsm);
  QFETCH(int, septets);
  QCOMPARE(gsm_alphabet::isGsmText(text), gsm);
  if (gsm)
    QCOMPARE(sms_split::unitLength(text, true), septets);
}

// Each row names a golden file holding the expected AT+CMGS line and PDU text. The rows vary the
// coding, the flash flag and the length of the destination number.
void TestGsmEncoding::goldenSubmission_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("number");
  QTest::addColumn<bool>("flash");
  QTest::addColumn<QString>("golden");
  const QString n = QStringLiteral("71234567890");
  QTest::newRow("Hi") << "Hi" << n << false << "submit/hi.bin";
  QTest::newRow("Hi flash") << "Hi" << n << true << "submit/hi_flash.bin";
  QTest::newRow("Да") << u"Да"_qs << n << false << "submit/da.bin";
  QTest::newRow("hellohello") << "hellohello" << n << false << "submit/hellohello.bin";
  QTest::newRow("default alphabet and escapes") << "@$_[x]" << n << false << "submit/gsm_chars.bin";
  QTest::newRow("empty text") << "" << n << false << "submit/empty.bin";
  // The address length counts digits; the filler F only completes an odd count.
  QTest::newRow("ten-digit number") << "Hi"
                                    << "7123456789" << false << "submit/ten_digit.bin";
  QTest::newRow("twelve-digit number") << "Hi"
                                       << "712345678901" << false << "submit/twelve_digit.bin";
  QTest::newRow("one-digit number") << "Hi"
                                    << "7" << false << "submit/one_digit.bin";
  QTest::newRow("twenty-digit number") << "Hi"
                                       << "71234567890123456789" << false << "submit/twenty_digit.bin";
  QTest::newRow("UCS-2 flash with line breaks") << u"Д\nа\r"_qs << n << true << "submit/da_flash_newline.bin";
  QTest::newRow("UCS-2 typography") << u"«Цена» — 5 €\r\n№ 1"_qs << n << false << "submit/typography.bin";
}

// The coding is chosen the way a sender would choose it, from isGsmText(). The command line is
// rebuilt with the submission's length, then compared byte for byte.
void TestGsmEncoding::goldenSubmission() {
  QFETCH(QString, text);
  QFETCH(QString, number);
  QFETCH(bool, flash);
  QFETCH(QString, golden);
  const pdu::Submission s = pdu::build(text, gsm_alphabet::isGsmText(text), number, flash);
  QCOMPARE("AT+CMGS=" + QByteArray::number(s.length) + "\r\n" + s.pduText, goldenBytes(golden));
}

// single says whether the text fits one message. When it doesn't, lengths gives each slice in
// characters.
void TestGsmEncoding::slices_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("single");
  QTest::addColumn<QList<int>>("lengths"); // slice lengths in characters, when split
  const QString a = QStringLiteral("a");
  const QString d = QStringLiteral(u"д");
  auto times = [](int n, int len) { return QList<int>(n, len); };
  QTest::newRow("7-bit 140: one message") << a.repeated(140) << true << QList<int>{};
  // At nine parts or fewer, a 7-bit slice holds 135 characters. 1215 fills nine slices exactly,
  // while 1216 needs ten and every slice shrinks to 133. Cyrillic does the same with 59 and 57.
  QTest::newRow("7-bit 141: 135 + 6") << a.repeated(141) << false << QList<int>{135, 6};
  QTest::newRow("7-bit 160 is split too") << a.repeated(160) << false << QList<int>{135, 25};
  QTest::newRow("7-bit 270: two full") << a.repeated(270) << false << times(2, 135);
  QTest::newRow("7-bit 300: 135 135 30") << a.repeated(300) << false << QList<int>{135, 135, 30};
  QTest::newRow("7-bit 1215: nine of 135") << a.repeated(1215) << false << times(9, 135);
  QTest::newRow("7-bit 1216: ten of 133") << a.repeated(1216) << false << (times(9, 133) << 19);
  QTest::newRow("Cyrillic 64: one message") << d.repeated(64) << true << QList<int>{};
  QTest::newRow("Cyrillic 65: 59 + 6") << d.repeated(65) << false << QList<int>{59, 6};
  QTest::newRow("Cyrillic 100: 59 + 41") << d.repeated(100) << false << QList<int>{59, 41};
  QTest::newRow("Cyrillic 531: nine of 59") << d.repeated(531) << false << times(9, 59);
  QTest::newRow("Cyrillic 532: ten of 57") << d.repeated(532) << false << (times(9, 57) << 19);
  // Seventy brackets are 140 septets: one message; one more character makes two.
  QTest::newRow("escapes 140 septets: one message")
      << QStringLiteral("[").repeated(70) << true << QList<int>{};
  // 71 brackets make 142 septets. 67 brackets fill 134 septets, because a 68th would need 136, and
  // the remaining 4 brackets go in the second slice.
  QTest::newRow("escapes 142 septets: split by septets")
      << QStringLiteral("[").repeated(71) << false << QList<int>{67, 4};
  // 1215 septets fill nine slices of 135 exactly, but the escape may not end the first one.
  QTest::newRow("escape pushes to ten parts")
      << (a.repeated(134) + QStringLiteral("[") + a.repeated(1079)) << false
      << (QList<int>{133, 132} + times(7, 133) + QList<int>{18});
}

// Besides the lengths, joining the slices must give back the original text, so no character is
// lost or repeated at a cut.
void TestGsmEncoding::slices() {
  QFETCH(QString, text);
  QFETCH(bool, single);
  QFETCH(QList<int>, lengths);
  const bool seven = gsm_alphabet::isGsmText(text);
  QCOMPARE(sms_split::fitsOneMessage(text, seven), single);
  if (single)
    return;
  const QStringList parts = sms_split::slices(text, seven);
  QList<int> got;
  for (const QString &p : parts)
    got.append(int(p.size()));
  QCOMPARE(got, lengths);
  QCOMPARE(parts.join(QString()), text);
}

void TestGsmEncoding::escapeNeverSplit() {
  // 134 plain characters, then a bracket: the bracket's escape would be septet 135.
  const QString text =
      QStringLiteral("a").repeated(134) + QStringLiteral("[b") + QStringLiteral("c").repeated(10);
  const QStringList parts = sms_split::slices(text, true);
  QCOMPARE(parts.size(), 2);
  QCOMPARE(parts.at(0), QStringLiteral("a").repeated(134));
  QVERIFY(parts.at(1).startsWith(QLatin1Char('[')));
  // Labels read "(n/total)" with no padding: part 3 of 12 is "(3/12)".
  QCOMPARE(sms_split::label(3, 12), QStringLiteral("(3/12)"));
}

void TestGsmEncoding::goldenJoinedPart_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("flash");
  QTest::addColumn<int>("reference");
  QTest::addColumn<int>("total");
  QTest::addColumn<int>("sequence");
  QTest::addColumn<QString>("golden");
  // The septets start after one fill bit, on the septet boundary that follows the header.
  QTest::newRow("7-bit part") << "Hello" << false << 0x2A << 2 << 1 << "submit/joined_gsm_part.bin";
  QTest::newRow("7-bit flash part with an escape")
      << "[a" << true << 0x0F << 3 << 2 << "submit/joined_gsm_escape.bin";
  QTest::newRow("UCS-2 last part") << u"Да"_qs << false << 0xFF << 3 << 3 << "submit/joined_ucs2_part.bin";
}

void TestGsmEncoding::goldenJoinedPart() {
  QFETCH(QString, text);
  QFETCH(bool, flash);
  QFETCH(int, reference);
  QFETCH(int, total);
  QFETCH(int, sequence);
  QFETCH(QString, golden);
  const pdu::Concatenation part{quint8(reference), quint8(total), quint8(sequence)};
  const pdu::Submission s =
      pdu::build(text, gsm_alphabet::isGsmText(text), QStringLiteral("71234567890"), flash, part);
  QCOMPARE("AT+CMGS=" + QByteArray::number(s.length) + "\r\n" + s.pduText, goldenBytes(golden));
}

// numbered and joined are the part counts in each long-text mode. joinedUnits gives the size of
// each joined part, in septets for 7-bit or characters for UCS-2.
void TestGsmEncoding::exactCount_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("numbered");
  QTest::addColumn<int>("joined");
  QTest::addColumn<QList<int>>("joinedUnits"); // septets (7-bit) or characters of each joined part
  const QString a = QStringLiteral("a");
  const QString d = QStringLiteral(u"д");
  using L = QList<int>;
  // An empty text still counts as one part, holding zero units.
  QTest::newRow("empty") << QString() << 1 << 1 << L{0};
  QTest::newRow("7-bit 140") << a.repeated(140) << 1 << 1 << L{140};
  QTest::newRow("7-bit 141") << a.repeated(141) << 2 << 1 << L{141};
  QTest::newRow("7-bit 153") << a.repeated(153) << 2 << 1 << L{153};
  QTest::newRow("7-bit 154") << a.repeated(154) << 2 << 1 << L{154};
  QTest::newRow("7-bit 160") << a.repeated(160) << 2 << 1 << L{160};
  // Joined parts hold 160 septets alone and 153 each when there are several: 161 becomes 153 + 8,
  // and 307 becomes 153 + 153 + 1.
  QTest::newRow("7-bit 161") << a.repeated(161) << 2 << 2 << L{153, 8};
  QTest::newRow("7-bit 306") << a.repeated(306) << 3 << 2 << L{153, 153};
  QTest::newRow("7-bit 307") << a.repeated(307) << 3 << 3 << L{153, 153, 1};
  // Extension characters take two septets and never straddle two parts.
  QTest::newRow("euro as septets 159-160") << a.repeated(158) + u"€"_qs << 2 << 1 << L{160};
  // 159 letters plus a two-septet euro make 161 septets. The second part gets 6 letters and the
  // euro, 8 septets in all.
  QTest::newRow("euro as septets 160-161") << a.repeated(159) + u"€"_qs << 2 << 2 << L{153, 8};
  QTest::newRow("bracket on the boundary: 306 septets, three parts")
      << a.repeated(152) + "{" + a.repeated(152) << 3 << 3 << L{152, 153, 1};
  QTest::newRow("bracket before the boundary: 306 septets, two parts")
      << a.repeated(151) + "[" + a.repeated(153) << 3 << 2 << L{153, 153};
  QTest::newRow("brackets ]} at both boundaries")
      << a.repeated(152) + "]" + a.repeated(150) + "}" + a << 3 << 3 << L{152, 152, 3};
  QTest::newRow("70 brackets: 140 septets") << QStringLiteral("[").repeated(70) << 1 << 1 << L{140};
  // 76 brackets fill 152 septets, as a 77th would reach 154, and 5 brackets are left as 10
  // septets.
  QTest::newRow("81 brackets: 162 septets") << QStringLiteral("[").repeated(81) << 2 << 2 << L{152, 10};
  QTest::newRow("Cyrillic 64") << d.repeated(64) << 1 << 1 << L{64};
  QTest::newRow("Cyrillic 65") << d.repeated(65) << 2 << 1 << L{65};
  QTest::newRow("Cyrillic 70") << d.repeated(70) << 2 << 1 << L{70};
  // UCS-2 joined parts hold 70 characters alone and 67 each when there are several.
  QTest::newRow("Cyrillic 71") << d.repeated(71) << 2 << 2 << L{67, 4};
  QTest::newRow("Cyrillic 134") << d.repeated(134) << 3 << 2 << L{67, 67};
  QTest::newRow("Cyrillic 135") << d.repeated(135) << 3 << 3 << L{67, 67, 1};
  // One Cyrillic letter sends the whole text in UCS-2, where € and [ count one each.
  QTest::newRow("mixed 70 with euro and brackets") << u"€[]{}"_qs + a.repeated(64) + d << 2 << 1 << L{70};
  QTest::newRow("mixed 71") << d + a.repeated(70) << 2 << 2 << L{67, 4};
  // Joined, 1216 septets take seven parts of 153 and one of 145. Numbered slices take ten parts.
  QTest::newRow("7-bit 1215 / 1216") << a.repeated(1216) << 10 << 8 << (L(7, 153) << 145);
}

void TestGsmEncoding::exactCount() {
  QFETCH(QString, text);
  QFETCH(int, numbered);
  QFETCH(int, joined);
  QFETCH(QList<int>, joinedUnits);
  QCOMPARE(sms_parts::count(text, LongTextMode::Numbered), numbered);
  QCOMPARE(sms_parts::count(text, LongTextMode::Joined), joined);
  // Joined splitting must mark the parts joined exactly when there is more than one. The parts'
  // units must match the row, and together they must give back the text.
  const SmsParts parts = sms_parts::split(text, LongTextMode::Joined);
  QCOMPARE(parts.joined, joined > 1);
  QList<int> units;
  for (const QString &t : parts.texts)
    units.append(sms_split::unitLength(t, parts.sevenBit));
  QCOMPARE(units, joinedUnits);
  QCOMPARE(parts.texts.join(QString()), text);
  // Numbered parts are the labelled slices the sender submits.
  const SmsParts labelled = sms_parts::split(text, LongTextMode::Numbered);
  // In numbered mode, the last part must begin with its own label, such as "(10/10)" for ten
  // parts.
  if (numbered > 1)
    QVERIFY(labelled.texts.last().startsWith(sms_split::label(numbered, numbered)));
}

// countUnits() counts from a length and the coding alone. For every length up to 1400 Latin
// letters and 700 Cyrillic ones, in both modes, it must agree with count() on a real text of that
// length.
void TestGsmEncoding::countWithoutTheTextAgrees() {
  for (const LongTextMode mode : {LongTextMode::Numbered, LongTextMode::Joined}) {
    for (int n = 0; n <= 1400; ++n) {
      const QString latin = QString(n, u'a');
      QCOMPARE(sms_parts::countUnits(n, true, mode), qint64(sms_parts::count(latin, mode)));
      if (n <= 700) {
        const QString cyrillic = QString(n, u'д');
        QCOMPARE(sms_parts::countUnits(n, false, mode), qint64(sms_parts::count(cyrillic, mode)));
      }
    }
  }
}

// The tests need no GUI, so they run under a core application only.
QTEST_GUILESS_MAIN(TestGsmEncoding)
#include "test_gsm_encoding.moc"
