// SMS submission through the link against a simulated modem: exact bytes, splitting, refusals.
#include "GoldenFile.h"
#include "GsmTestSetup.h"
#include "ModemSimulator.h"
#include "common/Cp1251.h"
#include "gsm/SerialPort.h"
#include "gsm/SmsParts.h"
#include "gsm/TSendSMS.h"

#include <QStringDecoder>
#include <QtTest>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {
// The default destination of send; expectPartsSent checks every part went to it.
const QString kNumber = QStringLiteral("71234567890");

// A part as the modem decodes it: its text, with the label where there is one, and its coding, 0
// for 7-bit and 8 for UCS-2 in the rows.
struct Part {
  QString text;
  int coding;
};

// A received PDU read as a phone reads it: the concatenation element of its user data
// header, if any, and the text after the header.
struct JoinedPart {
  // Set from bit 0x40 of the first octet after the service-centre length.
  bool headerFlag = false; // TP-UDHI
  // Stays -1 when the header has no concatenation element.
  int reference = -1;
  int total = 0;
  int sequence = 0;
  int coding = 0;
  // Escape septets are counted, so a bracket counts as two units.
  int units = 0; // septets or UCS-2 characters of the text
  QString text;
};

// Escaped values go through a small table of extension characters, anything else in it giving '?';
// an unescaped 0 is '@' and any other value is taken as its own code, which holds for the
// characters these tests send.
QChar fromSeptet(int value, bool escaped) {
  if (escaped) {
    static const QMap<int, QChar> extension{
        {0x3C, u'['}, {0x3E, u']'}, {0x28, u'{'}, {0x29, u'}'}, {0x65, QChar(0x20AC)}};
    return extension.value(value, u'?');
  }
  // Letters, digits and the blank have their ASCII codes in the default alphabet.
  return value == 0 ? QChar(u'@') : QChar(char16_t(value));
}

// Walks a submission PDU given as hex text, one octet per two digits: the service-centre length,
// first octet, reference, address, protocol identifier, coding and a one-octet validity period,
// then the user data length and the data itself.
JoinedPart readPart(const QByteArray &pdu) {
  JoinedPart p;
  qsizetype pos = 0;
  // Reads the two hex digits at pos as one octet and moves pos past them.
  auto octet = [&pdu, &pos] {
    const int v = pdu.mid(pos, 2).toInt(nullptr, 16);
    pos += 2;
    return v;
  };
  octet(); // service centre length
  p.headerFlag = (octet() & 0x40) != 0;
  octet(); // message reference
  const int digits = octet();
  octet(); // type of address
  // The address holds two digits per octet: 11 digits take 6 octets, so (11 + 1) / 2 * 2 = 12 hex
  // digits are skipped.
  pos += (digits + 1) / 2 * 2;
  octet(); // protocol identifier
  p.coding = octet();
  octet(); // validity period
  const int userDataLength = octet();
  const QByteArray data = QByteArray::fromHex(pdu.mid(pos));
  int headerOctets = 0;
  if (p.headerFlag) {
    // The header length octet does not count itself, hence the +1.
    headerOctets = quint8(data.at(0)) + 1;
    // Each information element is an id, a length and that many octets, so i advances by 2 plus
    // the length; only id 0 with length 3 is read as reference, total and sequence.
    for (int i = 1; i + 1 < headerOctets; i += 2 + quint8(data.at(i + 1)))
      if (data.at(i) == 0 && data.at(i + 1) == 3) {
        p.reference = quint8(data.at(i + 2));
        p.total = quint8(data.at(i + 3));
        p.sequence = quint8(data.at(i + 4));
      }
  }
  // Bit 0x08 of the coding marks UCS-2: each character is two octets, high octet first, after the
  // header.
  if (p.coding & 0x08) {
    for (int i = headerOctets; i + 1 < data.size(); i += 2)
      p.text += QChar(char16_t((quint8(data.at(i)) << 8) | quint8(data.at(i + 1))));
    p.units = int(p.text.size());
    return p;
  }
  // The text starts on the first septet boundary after the header.
  bool escaped = false;
  // The text starts at the first whole septet after the header: a 6-octet header is 48 bits, (48 +
  // 6) / 7 = 7, so septet 7 begins at bit 49 after one fill bit.
  for (int k = (headerOctets * 8 + 6) / 7; k < userDataLength; ++k) {
    const int bit = k * 7;
    // A septet at bit offset 2 or more runs into the next octet: with offset 3 the low 5 bits come
    // from this octet and the top 2 from the next.
    int v = quint8(data.at(bit / 8)) >> (bit % 8);
    if (bit % 8 > 1)
      v |= quint8(data.at(bit / 8 + 1)) << (8 - bit % 8);
    v &= 0x7F;
    ++p.units;
    // 0x1B only flags the next septet as an extension character and adds no text of its own.
    if (v == 0x1B && !escaped) {
      escaped = true;
      continue;
    }
    p.text += fromSeptet(v, escaped);
    escaped = false;
  }
  return p;
}
} // namespace
// Registered so parts and lists of parts can be QTest data columns.
Q_DECLARE_METATYPE(Part)
Q_DECLARE_METATYPE(QList<Part>)

class TestGsmSend : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void goldenSubmission_data();
  void goldenSubmission();
  void split_data();
  void split();
  void tabAndGraveAccent_data();
  void tabAndGraveAccent();
  void everyCp1251CharacterArrives();
  void escapesSplitBySeptets();
  void refusedPartInTheMiddle();
  void sendCommandRefused();
  void ucs2PartsBeyondTheLimit();
  void writtenNumber_data();
  void writtenNumber();
  void invalidNumber_data();
  void invalidNumber();
  void interruptedWhileWaiting_data();
  void interruptedWhileWaiting();
  void interruptedBeforeSending();
  void interruptedAtAnyMoment_data();
  void interruptedAtAnyMoment();
  void lateAnswers_data();
  void lateAnswers();
  void refusalNamesTheCmsError_data();
  void refusalNamesTheCmsError();
  void latePromptIsWithdrawn_data();
  void latePromptIsWithdrawn();
  void deviceGone_data();
  void joinedParts_data();
  void joinedParts();
  void joinedMessagesTakeNewReferences();
  void deviceGone();

private:
  // Sends text and returns the modem's record of this send only.
  bool send(const QString &text, const QString &number = kNumber, bool flash = false);
  // The modem received exactly these parts, to kNumber, and the link counted them.
  void expectPartsSent(const QList<Part> &parts);
  std::unique_ptr<PrivatePortMap> ports_;
  // Holds the log file of each test; a new directory is made in init.
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<ModemSimulator> modem_;
  std::unique_ptr<TSendSMS> link_;
  QString logName() const { return dir_->filePath(QStringLiteral("modem.log")); }
  // A wait on the modem that only an interrupt ends within the test's hang guard.
  void waitAMinute();
  // The log line an interrupt must leave once: the ECANCELED code with its SerialError text,
  // encoded in windows-1251 because the log is searched byte for byte.
  QByteArray interruptEntry() const {
    return cp1251::encode(
        QStringLiteral(": CodeError: %1(%2)\r\n").arg(ECANCELED).arg(SerialError(ECANCELED).text()));
  }
  // The log line written for a part that failed with the given code, in the same encoding.
  QByteArray errorEntry(int code) const {
    return cp1251::encode(QStringLiteral(u": Ошибка при отправке SMS. Код ошибки: %1\r\n").arg(code));
  }
};

// The log file is removed after the link opened and the record cleared, so each test sees only the
// bytes and entries of its own sends.
void TestGsmSend::init() {
  ports_ = std::make_unique<PrivatePortMap>();
  dir_ = std::make_unique<QTemporaryDir>();
  modem_ = std::make_unique<ModemSimulator>();
  ports_->map(1, modem_->devicePath());
  link_ = std::make_unique<TSendSMS>(1, logName());
  QCOMPARE(int(link_->LastError), 0);
  modem_->clearRecord();
  QFile::remove(logName());
}

// The link is reset before the simulator it talks to; the map and directory are replaced by the
// next init.
void TestGsmSend::cleanup() {
  link_.reset();
  modem_.reset();
}

// Flash is set on every call, so a flash send never carries over into the next one.
bool TestGsmSend::send(const QString &text, const QString &number, bool flash) {
  link_->MessageText = text;
  link_->DestNumber = number;
  link_->Flash = flash;
  return link_->Send();
}

// Each golden file holds every byte the modem receives for one message: the send command and the
// PDU.
void TestGsmSend::goldenSubmission_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("number");
  QTest::addColumn<bool>("flash");
  QTest::addColumn<QString>("golden");
  QTest::newRow("Hi") << "Hi" << kNumber << false << "submit/hi.bin";
  QTest::newRow("Hi flash") << "Hi" << kNumber << true << "submit/hi_flash.bin";
  QTest::newRow("Да") << u"Да"_qs << kNumber << false << "submit/da.bin";
  QTest::newRow("hellohello") << "hellohello" << kNumber << false << "submit/hellohello.bin";
  QTest::newRow("default alphabet: @ is 00, $ 02, _ 11, brackets escaped")
      << "@$_[x]" << kNumber << false << "submit/gsm_chars.bin";
  QTest::newRow("empty text: one message of length 00") << "" << kNumber << false << "submit/empty.bin";
  // The address length is the number of digits: 0A and 0C, the command length follows.
  QTest::newRow("ten-digit number: length 0A, no filler") << "Hi"
                                                          << "7123456789" << false << "submit/ten_digit.bin";
  // All twelve digits go into the address: no cut to eleven.
  QTest::newRow("twelve-digit number: length 0C, not cut to eleven")
      << "Hi"
      << "712345678901" << false << "submit/twelve_digit.bin";
  QTest::newRow("one Cyrillic letter: all UCS-2, line breaks kept")
      << u"Д\nа\r"_qs << kNumber << true << "submit/da_flash_newline.bin";
  QTest::newRow("guillemets, dash, euro, line break, numero sign as written")
      << u"«Цена» — 5 €\r\n№ 1"_qs << kNumber << false << "submit/typography.bin";
}

void TestGsmSend::goldenSubmission() {
  QFETCH(QString, text);
  QFETCH(QString, number);
  QFETCH(bool, flash);
  QFETCH(QString, golden);
  QVERIFY(send(text, number, flash));
  // The whole received stream, command and PDU, must equal the file byte for byte.
  QCOMPARE(modem_->received(), goldenBytes(golden));
  QCOMPARE(link_->PartsSent, 1);
  QCOMPARE(int(link_->LastError), 0);
  // Only the exchange that carries the PDU waits longer.
  QCOMPARE(link_->CurrentTimeouts().ReadTotalTimeoutConstant, 300u);
}

// Without Joined mode a 7-bit text of up to 140 characters goes whole; a longer one goes in parts
// of 135 behind a "(k/n)" label, e.g. 141 as 135 + 6. UCS-2 allows 64 and 59. With ten parts the
// longest label "(10/10)" has 7 characters, leaving 140 - 7 = 133 and 64 - 7 = 57: 1216 = 9 × 133
// + 19, 532 = 9 × 57 + 19, while 531 = 9 × 59 still fits nine parts.
void TestGsmSend::split_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QList<Part>>("parts");
  const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c");
  const QString d = QStringLiteral(u"д"), e = QStringLiteral(u"е");
  QTest::newRow("7-bit 140: one message") << a.repeated(140) << QList<Part>{{a.repeated(140), 0}};
  QTest::newRow("7-bit 141: 135 + 6")
      << a.repeated(135) + b.repeated(6)
      << QList<Part>{{"(1/2)" + a.repeated(135), 0}, {"(2/2)" + b.repeated(6), 0}};
  QTest::newRow("7-bit 270: two of 135")
      << a.repeated(135) + b.repeated(135)
      << QList<Part>{{"(1/2)" + a.repeated(135), 0}, {"(2/2)" + b.repeated(135), 0}};
  QTest::newRow("7-bit 300: three") << a.repeated(135) + b.repeated(135) + c.repeated(30)
                                    << QList<Part>{{"(1/3)" + a.repeated(135), 0},
                                                   {"(2/3)" + b.repeated(135), 0},
                                                   {"(3/3)" + c.repeated(30), 0}};
  QTest::newRow("Cyrillic 64: one message") << d.repeated(64) << QList<Part>{{d.repeated(64), 8}};
  QTest::newRow("Cyrillic 65: 59 + 6")
      << d.repeated(59) + e.repeated(6)
      << QList<Part>{{"(1/2)" + d.repeated(59), 8}, {"(2/2)" + e.repeated(6), 8}};
  QTest::newRow("Cyrillic 100: 59 + 41")
      << d.repeated(59) + e.repeated(41)
      << QList<Part>{{"(1/2)" + d.repeated(59), 8}, {"(2/2)" + e.repeated(41), 8}};
  // Each part picks its coding from its own characters.
  QTest::newRow("a part without Cyrillic goes 7-bit")
      << d.repeated(59) + a.repeated(10)
      << QList<Part>{{"(1/2)" + d.repeated(59), 8}, {"(2/2)" + a.repeated(10), 0}};
  QList<Part> ten7, ten16, nine16;
  for (int i = 1; i <= 10; ++i) {
    ten7.append({QStringLiteral("(%1/10)").arg(i) + a.repeated(i < 10 ? 133 : 19), 0});
    ten16.append({QStringLiteral("(%1/10)").arg(i) + d.repeated(i < 10 ? 57 : 19), 8});
  }
  for (int i = 1; i <= 9; ++i)
    nine16.append({QStringLiteral("(%1/9)").arg(i) + d.repeated(59), 8});
  QTest::newRow("7-bit 1216: ten of 133") << a.repeated(1216) << ten7;
  QTest::newRow("Cyrillic 531: nine of 59") << d.repeated(531) << nine16;
  QTest::newRow("Cyrillic 532: ten of 57") << d.repeated(532) << ten16;
}

// Compares text, coding and number part by part, then the count the link kept.
void TestGsmSend::expectPartsSent(const QList<Part> &parts) {
  const QList<ModemSimulator::Message> got = modem_->messages();
  QCOMPARE(got.size(), parts.size());
  for (int i = 0; i < parts.size(); ++i) {
    QCOMPARE(got.at(i).text, parts.at(i).text);
    QCOMPARE(got.at(i).coding, parts.at(i).coding);
    QCOMPARE(got.at(i).number, kNumber);
  }
  QCOMPARE(link_->PartsSent, int(parts.size()));
}

void TestGsmSend::split() {
  QFETCH(QString, text);
  QFETCH(QList<Part>, parts);
  QVERIFY(send(text));
  expectPartsSent(parts);
  // Stops on an earlier failure, as parts.last() then has nothing to match.
  if (QTest::currentTestFailed())
    return;
  // MessageText is left holding the last part as sent, label included.
  QCOMPARE(link_->MessageText, parts.last().text);
  // A successful split leaves no failed-part entry in the log.
  QVERIFY(!QFile::exists(logName()) || !readFile(logName()).contains(errorEntry(22)));
}

// The tab counts as one character when splitting: 135 letters fill the first part and the tab,
// sent as a blank, opens the second.
void TestGsmSend::tabAndGraveAccent_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QList<Part>>("parts"); // as the modem decodes them
  const QString a = QStringLiteral("a"), b = QStringLiteral("b");
  // Neither has a septet of its own; sent in UCS-2 they would double the parts.
  QTest::newRow("100 Latin with a tab: one 7-bit message, tab as a blank")
      << a.repeated(50) + "\t" + a.repeated(49) << QList<Part>{{a.repeated(50) + " " + a.repeated(49), 0}};
  QTest::newRow("grave accent as an apostrophe") << "it`s" << QList<Part>{{"it's", 0}};
  QTest::newRow("141 Latin with a tab: split like any 7-bit text")
      << a.repeated(135) + "\t" + b.repeated(5)
      << QList<Part>{{"(1/2)" + a.repeated(135), 0}, {"(2/2) " + b.repeated(5), 0}};
  QTest::newRow("with a Cyrillic letter: UCS-2, tab and grave accent kept")
      << QStringLiteral(u"д\t`") << QList<Part>{{QStringLiteral(u"д\t`"), 8}};
}

void TestGsmSend::tabAndGraveAccent() {
  QFETCH(QString, text);
  QFETCH(QList<Part>, parts);
  QVERIFY(send(text));
  expectPartsSent(parts);
}

// Three line-break and tab characters plus 127 code-page characters make 130; at 59 per part that
// is 59 + 59 + 12, three UCS-2 parts.
void TestGsmSend::everyCp1251CharacterArrives() {
  // The upper half of the code page (0x98 has no character) and the line breaks and tab:
  // three UCS-2 parts, which the modem decodes back into the text as written.
  QByteArray bytes("\r\n\t");
  for (int b = 0x80; b <= 0xFF; ++b)
    if (b != 0x98)
      bytes.append(char(b));
  // Decoded with the standard windows-1251 table, so each byte gives one character.
  const QString text = QStringDecoder("windows-1251").decode(bytes);
  QCOMPARE(text.size(), 130);
  QVERIFY(send(text));
  QString arrived;
  const QList<ModemSimulator::Message> got = modem_->messages();
  QCOMPARE(got.size(), 3);
  for (int i = 0; i < got.size(); ++i) {
    QCOMPARE(got.at(i).coding, 8);
    const QString label = QStringLiteral("(%1/3)").arg(i + 1);
    QVERIFY(got.at(i).text.startsWith(label));
    arrived += got.at(i).text.mid(label.size());
  }
  QCOMPARE(arrived, text);
}

// The label takes 5 septets and 67 brackets 134, 139 in all; a 68th bracket would need 141, over
// the 140 septets, and an escape pair is never split. The remaining 4 brackets go into the second
// part.
void TestGsmSend::escapesSplitBySeptets() {
  // 71 brackets are 142 septets: two parts, and the first holds 67 brackets (134 septets).
  QVERIFY(send(QStringLiteral("[").repeated(71)));
  const QList<ModemSimulator::Message> got = modem_->messages();
  QCOMPARE(got.size(), 2);
  QCOMPARE(got.at(0).septets, QByteArray("(1/2)") + QByteArray("\x1b\x3c").repeated(67));
  QCOMPARE(got.at(0).userDataLength, 139);
  QCOMPARE(got.at(1).septets, QByteArray("(2/2)") + QByteArray("\x1b\x3c").repeated(4));
}

// The simulator refuses the second of three parts; the link still tries the third. Send reports
// failure with two parts sent, LastError follows the last part, ErrorAnswer keeps the refusal, and
// the log has one failed-part entry.
void TestGsmSend::refusedPartInTheMiddle() {
  modem_->refusePdu(1, "\r\n+CMS ERROR: 500\r\n");
  const QString text = QStringLiteral("x").repeated(300);
  QVERIFY(!send(text));
  QCOMPARE(modem_->messages().size(), 3); // every part is attempted
  QCOMPARE(link_->PartCount, 3);
  QCOMPARE(link_->PartsSent, 2);
  QCOMPARE(int(link_->LastError), 0); // the last part went through
  QCOMPARE(link_->ErrorAnswer, QStringLiteral("\r\n+CMS ERROR: 500\r\n"));
  QCOMPARE(link_->MessageText, "(3/3)" + QStringLiteral("x").repeated(30));
  QCOMPARE(readFile(logName()).count(errorEntry(22)), 1);
}

// The send command itself is refused, so no PDU is written and the refusal text is kept as the
// error answer.
void TestGsmSend::sendCommandRefused() {
  modem_->refusePrompt("\r\n+CMS ERROR: 304\r\n");
  QVERIFY(!send(QStringLiteral("Hi")));
  QCOMPARE(int(link_->LastError), 22);
  QCOMPARE(link_->ErrorAnswer, QStringLiteral("\r\n+CMS ERROR: 304\r\n"));
  QCOMPARE(link_->PartsSent, 0);
  QVERIFY(modem_->messages().isEmpty());                  // the PDU is not written
  QVERIFY(!readFile(logName()).contains(errorEntry(22))); // a single message logs no entry of its own
}

// 5700 / 57 = 100 parts; "(9/100)" with 57 letters is 64 characters and fits, so 9 parts are sent
// and each of the other 91 fails with code 23 and a log entry of its own.
void TestGsmSend::ucs2PartsBeyondTheLimit() {
  // 100 parts: from the tenth on, "(10/100)" and 57 letters exceed 64 characters.
  QVERIFY(!send(QStringLiteral(u"ж").repeated(5700)));
  QCOMPARE(link_->PartCount, 100);
  QCOMPARE(link_->PartsSent, 9);
  QCOMPARE(modem_->messages().size(), 9);
  QCOMPARE(int(link_->LastError), 23);
  QCOMPARE(readFile(logName()).count(errorEntry(23)), 91);
}

// Plus, blanks, no-break spaces, parentheses, hyphens and dots are dropped; what remains, up to 20
// digits, is dialled.
void TestGsmSend::writtenNumber_data() {
  QTest::addColumn<QString>("written");
  QTest::addColumn<QString>("dialled");
  QTest::newRow("leading plus") << "+79001234501"
                                << "79001234501";
  QTest::newRow("blanks, parentheses, hyphens") << "+7 (900) 123-45-01"
                                                << "79001234501";
  QTest::newRow("dots") << "8.900.123.45.01"
                        << "89001234501";
  QTest::newRow("blank before the plus") << " +7 900 1234501"
                                         << "79001234501";
  QTest::newRow("no-break spaces") << QStringLiteral(u"+7\u00A0900\u00A01234501") << "79001234501";
  QTest::newRow("twenty digits written in groups") << "+7123 4567 8901 2345 6789"
                                                   << "71234567890123456789";
}

void TestGsmSend::writtenNumber() {
  QFETCH(QString, written);
  QFETCH(QString, dialled);
  QVERIFY(send(QStringLiteral("Hi"), written));
  const QList<ModemSimulator::Message> got = modem_->messages();
  QCOMPARE(got.size(), 1);
  QCOMPARE(got.first().number, dialled);
  // The address length is the digit count of the dialled number.
  QCOMPARE(got.first().addressLength, int(dialled.size()));
  QCOMPARE(link_->DestNumber, written); // the caller's number is left as written
}

// Each of these is refused before anything is written: stray plus signs, letters, slashes, no
// digits at all, 21 digits, line breaks and Ctrl-Z.
void TestGsmSend::invalidNumber_data() {
  QTest::addColumn<QString>("number");
  QTest::newRow("plus inside the number") << "7+1234567890";
  QTest::newRow("two plus signs") << "++71234567890";
  QTest::newRow("letter") << "7123456789O";
  QTest::newRow("slash") << "7123/4567890";
  QTest::newRow("only what is dropped") << "+ (-.)";
  QTest::newRow("21 digits: beyond the address field") << "712345678901234567890";
  QTest::newRow("line break would end the command") << "7123\r\nAT+CMGD=1";
  QTest::newRow("Ctrl-Z would end the PDU") << QStringLiteral("7123") + QChar(26);
  QTest::newRow("empty") << "";
}

void TestGsmSend::invalidNumber() {
  QFETCH(QString, number);
  QVERIFY(!send(QStringLiteral("Hi"), number));
  QCOMPARE(int(link_->LastError), 22);
  QVERIFY(link_->ErrorAnswer.contains(QStringLiteral("Invalid destination number")));
  QVERIFY(modem_->received().isEmpty());
}

// Sets the read wait to 60000 ms both in the link's field and in the timeouts applied, so only the
// interrupt can end the wait within the 10 s guard.
void TestGsmSend::waitAMinute() {
  link_->ReadTotalTimeoutConstant = 60000;
  CommTimeouts timeouts = link_->CurrentTimeouts();
  timeouts.ReadTotalTimeoutConstant = link_->ReadTotalTimeoutConstant;
  QVERIFY(link_->ApplyTimeouts(timeouts));
}

// An empty refusal means no answer at all. lastBytes is how the modem's stream must end: "\r\n"
// closing the send command, or 0x1A closing a PDU.
void TestGsmSend::interruptedWhileWaiting_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("silentPdu"); // index of the PDU left unanswered; -1: the prompt is
  QTest::addColumn<int>("commands");  // AT+CMGS lines the modem got
  QTest::addColumn<int>("pdus");      // PDUs the modem got
  QTest::addColumn<QByteArray>("lastBytes");
  QTest::addColumn<bool>("pduWritten");
  QTest::addColumn<int>("partsSent");
  QTest::newRow("silent to AT+CMGS: nothing went out")
      << "Hi" << -1 << 1 << 0 << QByteArray("\r\n") << false << 0;
  QTest::newRow("prompt given, the PDU never answered")
      << "Hi" << 0 << 1 << 1 << QByteArray("\x1a") << true << 0;
  QTest::newRow("second of three parts never answered")
      << QStringLiteral("x").repeated(300) << 1 << 2 << 2 << QByteArray("\x1a") << true << 1;
}

void TestGsmSend::interruptedWhileWaiting() {
  QFETCH(QString, text);
  QFETCH(int, silentPdu);
  QFETCH(int, commands);
  QFETCH(int, pdus);
  QFETCH(QByteArray, lastBytes);
  QFETCH(bool, pduWritten);
  QFETCH(int, partsSent);
  if (silentPdu < 0)
    modem_->refusePrompt({});
  else
    modem_->refusePdu(silentPdu, {});
  waitAMinute();
  link_->MessageText = text;
  link_->DestNumber = kNumber;
  // Send runs on its own thread because it blocks on the silent modem; this thread waits for the
  // modem to get the given commands and PDUs, then interrupts.
  auto sending = std::async(std::launch::async, [this] { return link_->Send(); });
  const bool reached = modem_->waitForReceived(commands, pdus);
  // The interrupt comes before the check of reached, so a failed wait still does not leave Send
  // blocked for a minute.
  link_->interrupt();
  QVERIFY(reached);
  // A hang guard: the modem would keep the link waiting a minute.
  QVERIFY2(sending.wait_for(std::chrono::seconds(10)) == std::future_status::ready,
           "Send() did not return within 10 s of the interrupt");
  QVERIFY(!sending.get());
  QVERIFY(link_->Interrupted());
  QCOMPARE(int(link_->LastError), 27);
  QCOMPARE(link_->PduWritten, pduWritten);
  QCOMPARE(link_->PartsSent, partsSent);
  QCOMPARE(readFile(logName()).count(interruptEntry()), 1);
  // Nothing went to the modem after the interrupt: no further command, PDU or cancel.
  QVERIFY(modem_->catchUp());
  QCOMPARE(modem_->commands().size(), commands);
  QCOMPARE(modem_->messages().size(), pdus);
  QVERIFY2(modem_->received().endsWith(lastBytes), modem_->received().right(20).toHex().constData());
}

// The interrupt stays in force: both sends and a plain Exchange are refused with 27, nothing
// reaches the modem, and the log gets one entry and no write.
void TestGsmSend::interruptedBeforeSending() {
  link_->interrupt();
  for (int attempt = 0; attempt < 2; ++attempt) {
    QVERIFY(!send(QStringLiteral("Hi")));
    QCOMPARE(int(link_->LastError), 27);
    QVERIFY(!link_->PduWritten);
    QCOMPARE(link_->PartsSent, 0);
  }
  QCOMPARE(link_->Exchange("AT\r\n", "OK"), QByteArray());
  QCOMPARE(int(link_->LastError), 27);
  QVERIFY(modem_->catchUp());
  QVERIFY(modem_->received().isEmpty());
  // One entry for the stop, not one per refused exchange, and none of them wrote.
  const QByteArray log = readFile(logName());
  QCOMPARE(log.count(interruptEntry()), 1);
  QVERIFY(!log.contains("WRITE"));
}

void TestGsmSend::interruptedAtAnyMoment_data() {
  QTest::addColumn<int>("afterPdus");
  for (int n = 1; n <= 6; ++n)
    QTest::addRow("after PDU %d", n) << n;
}

void TestGsmSend::interruptedAtAnyMoment() {
  // Wherever the stop lands in a stream of submissions, PduWritten tells the truth: the modem
  // got exactly the accepted PDUs, plus the one PduWritten owns up to.
  QFETCH(int, afterPdus);
  // Interrupts the link once the modem has received afterPdus PDUs, while the loop keeps sending.
  std::thread stopper([this, afterPdus] {
    modem_->waitForReceived(0, afterPdus);
    link_->interrupt();
  });
  int accepted = 0;
  bool ok = true;
  // Sends "Hi" until one fails, at most 2000 times, adding up the parts each send got through.
  for (int i = 0; i < 2000 && ok; ++i) {
    ok = send(QStringLiteral("Hi"));
    accepted += link_->PartsSent;
  }
  stopper.join();
  QVERIFY(!ok);
  QCOMPARE(int(link_->LastError), 27);
  QVERIFY(modem_->catchUp());
  QCOMPARE(int(modem_->messages().size()), accepted + (link_->PduWritten ? 1 : 0));
}

namespace {
using Script = ModemSimulator::Script;

// Waits of a fraction of a second for the first bytes of an answer (two reads of 100 ms), so
// that a piece the modem writes 700 ms after the PDU comes late.
void shortWaits(TSendSMS &link, quint32 lateLimit) {
  CommTimeouts timeouts = link.CurrentTimeouts();
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = 100;
  link.ReadTotalTimeoutConstant = 100;
  link.PduReadTotalTimeoutConstant = 100;
  link.LateAnswerLimit = lateLimit;
  link.ApplyTimeouts(timeouts);
}

// 700 ms: after the two reads of 100 ms, so every piece scripted with it arrives late.
constexpr int kLate = 700;
// A report announcement with its PDU line, sent around a late answer to check it is set aside.
const QByteArray kStatusReport = "\r\n+CDS: 25\r\n0006F30B911732547698F0621231219521216212312195812100\r\n";
} // namespace

Q_DECLARE_METATYPE(ModemSimulator::Script)

void TestGsmSend::lateAnswers_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("pdu"); // the PDU whose answer is scripted
  QTest::addColumn<Script>("script");
  QTest::addColumn<int>("lateLimit");
  QTest::addColumn<bool>("accepted");
  QTest::addColumn<int>("lastError");
  QTest::addColumn<bool>("unanswered");
  QTest::addColumn<QString>("refusal");
  QTest::addColumn<int>("setAside");
  const QString hi = QStringLiteral("Hi");
  QTest::newRow("+CMGS after the wait for the first bytes")
      << hi << 0 << Script{{kLate, "\r\n+CMGS: 7\r\n\r\nOK\r\n"}} << 5000 << true << 0 << false << QString()
      << 0;
  QTest::newRow("first bytes in time, the rest late")
      << hi << 0 << Script{{0, "\r\n+CM"}, {kLate, "GS: 7\r\n\r\nOK\r\n"}} << 5000 << true << 0 << false
      << QString() << 0;
  // The +CMGS line alone is taken as acceptance, even with the limit cut to 2000 ms.
  QTest::newRow("late +CMGS, OK never: the network took it")
      << hi << 0 << Script{{kLate, "\r\n+CMGS: 7\r\n"}} << 2000 << true << 0 << false << QString() << 0;
  QTest::newRow("late +CMS ERROR") << hi << 0 << Script{{kLate, "\r\n+CMS ERROR: 38\r\n"}} << 5000 << false
                                   << 22 << false << QStringLiteral("+CMS ERROR: 38 (network out of order)")
                                   << 0;
  // OK without a +CMGS line is a refusal (22), and the refusal text is the raw answer.
  QTest::newRow("late OK without +CMGS") << hi << 0 << Script{{kLate, "\r\nOK\r\n"}} << 5000 << false << 22
                                         << false << QStringLiteral("\r\nOK\r\n") << 0;
  // The report and the +CMTI notice are set aside, two chunks, and the answer between them still
  // accepts the part.
  QTest::newRow("status report and new message around the answer")
      << hi << 0 << Script{{0, kStatusReport}, {kLate, "\r\n+CMTI: \"SM\",1\r\n\r\n+CMGS: 7\r\n\r\nOK\r\n"}}
      << 5000 << true << 0 << false << QString() << 2;
  // The 1 s in this text matches the 1000 ms late limit of these rows.
  const QString silent = QStringLiteral("COM1: no final answer from the modem within 1 s");
  // A RING is set aside but does not count as an answer, so the part stays unanswered (26).
  QTest::newRow("a ring is no answer")
      << hi << 0 << Script{{0, "\r\nRING\r\n"}} << 1000 << false << 26 << true << silent << 1;
  QTest::newRow("silent to the end") << hi << 0 << Script{} << 1000 << false << 26 << true << silent << 0;
  // A late second part is still accepted, and the third is sent only after that answer.
  QTest::newRow("second of three parts answered late: the third waits for it")
      << QStringLiteral("x").repeated(300) << 1 << Script{{kLate, "\r\n+CMGS: 2\r\n\r\nOK\r\n"}} << 5000
      << true << 0 << false << QString() << 0;
}

void TestGsmSend::lateAnswers() {
  QFETCH(QString, text);
  QFETCH(int, pdu);
  QFETCH(Script, script);
  QFETCH(int, lateLimit);
  QFETCH(bool, accepted);
  QFETCH(int, lastError);
  QFETCH(bool, unanswered);
  QFETCH(QString, refusal);
  QFETCH(int, setAside);
  modem_->scriptPdu(pdu, script);
  shortWaits(*link_, quint32(lateLimit));
  QCOMPARE(send(text), accepted);
  QCOMPARE(int(link_->LastError), lastError);
  QCOMPARE(link_->Unanswered, unanswered);
  QCOMPARE(link_->RefusalText(), refusal);
  // 300 letters split into three parts, "Hi" goes as one.
  const int parts = text.size() > 140 ? 3 : 1;
  // A refusal in these rows concerns the single part, so nothing counts as sent.
  QCOMPARE(link_->PartsSent, accepted ? parts : 0);
  QCOMPARE(modem_->messages().size(), parts);
  const QList<QByteArray> unsolicited = link_->TakeUnsolicited();
  QCOMPARE(unsolicited.size(), setAside);
  if (setAside == 2) {
    QCOMPARE(unsolicited.at(0), kStatusReport); // with its PDU line
    QCOMPARE(unsolicited.at(1), QByteArray("\r\n+CMTI: \"SM\",1\r\n"));
    // Set-aside chunks are kept out of the answer, yet the log still records them.
    QVERIFY(readFile(logName()).contains("+CMTI")); // the log keeps every byte received
  }
}

// RefusalText adds a name to a numeric +CMS ERROR code; unlisted codes take the name of their
// range, as the row names say. An error in words or a plain ERROR is given back as received.
void TestGsmSend::refusalNamesTheCmsError_data() {
  QTest::addColumn<bool>("toTheCommand"); // the report answers AT+CMGS, not the PDU
  QTest::addColumn<QByteArray>("report");
  QTest::addColumn<QString>("refusal");
  auto row = [](const char *name, bool command, const QByteArray &report, const QString &refusal) {
    QTest::newRow(name) << command << report << refusal;
  };
  row("38", false, "\r\n+CMS ERROR: 38\r\n", "+CMS ERROR: 38 (network out of order)");
  row("21", false, "\r\n+CMS ERROR: 21\r\n", "+CMS ERROR: 21 (short message transfer rejected)");
  row("197", false, "\r\n+CMS ERROR: 197\r\n", "+CMS ERROR: 197 (SM rejected, duplicate SM)");
  row("304", false, "\r\n+CMS ERROR: 304\r\n", "+CMS ERROR: 304 (invalid PDU mode parameter)");
  row("330", false, "\r\n+CMS ERROR: 330\r\n", "+CMS ERROR: 330 (SMSC address unknown)");
  row("500", false, "\r\n+CMS ERROR: 500\r\n", "+CMS ERROR: 500 (unknown error)");
  row("310 to the send command", true, "\r\n+CMS ERROR: 310\r\n", "+CMS ERROR: 310 ((U)SIM not inserted)");
  row("unlisted network cause counts as 41", false, "\r\n+CMS ERROR: 60\r\n",
      "+CMS ERROR: 60 (temporary failure)");
  row("reserved service centre cause counts as FF", false, "\r\n+CMS ERROR: 200\r\n",
      "+CMS ERROR: 200 (unspecified error cause)");
  row("application specific", false, "\r\n+CMS ERROR: 230\r\n",
      "+CMS ERROR: 230 (application specific failure)");
  row("reserved", false, "\r\n+CMS ERROR: 400\r\n", "+CMS ERROR: 400 (reserved)");
  row("manufacturer specific", false, "\r\n+CMS ERROR: 600\r\n", "+CMS ERROR: 600 (manufacturer specific)");
  row("in words: the modem's own", false, "\r\n+CMS ERROR: SIM not inserted\r\n",
      "\r\n+CMS ERROR: SIM not inserted\r\n");
  row("plain ERROR", true, "\r\nERROR\r\n", "\r\nERROR\r\n");
}

// Command rows make the simulator refuse the send command, the others the first PDU.
void TestGsmSend::refusalNamesTheCmsError() {
  QFETCH(bool, toTheCommand);
  QFETCH(QByteArray, report);
  QFETCH(QString, refusal);
  if (toTheCommand)
    modem_->refusePrompt(report);
  else
    modem_->refusePdu(0, report);
  QVERIFY(!send(QStringLiteral("Hi")));
  QCOMPARE(int(link_->LastError), 22);
  QCOMPARE(link_->ErrorAnswer, QString::fromLatin1(report));
  QCOMPARE(link_->RefusalText(), refusal);
  // The next message starts afresh.
  modem_->refusePdu(0, {});
  // Only rows whose refusal hit the PDU require the second send to succeed.
  QVERIFY(send(QStringLiteral("Hi")) || toTheCommand);
}

// escaped is what the simulator answers when ESC ends the text input: OK or nothing.
void TestGsmSend::latePromptIsWithdrawn_data() {
  QTest::addColumn<bool>("prompt");        // the late answer is the prompt, else a refusal
  QTest::addColumn<QByteArray>("escaped"); // what the modem says when ESC ends the text input
  QTest::newRow("late prompt, OK to the cancel") << true << QByteArray("\r\nOK\r\n");
  QTest::newRow("late prompt, nothing to the cancel") << true << QByteArray();
  QTest::newRow("late refusal: nothing to cancel") << false << QByteArray();
}

void TestGsmSend::latePromptIsWithdrawn() {
  // The prompt to the first send command comes after the link stopped waiting for it: the
  // part is not sent, and the next send command must not go in as the first one's text.
  QFETCH(bool, prompt);
  QFETCH(QByteArray, escaped);
  if (prompt)
    modem_->delayPrompt(0, kLate);
  else
    modem_->scriptReply("AT+CMGS=16", Script{{kLate, "\r\n+CMS ERROR: 304\r\n"}});
  modem_->setEscapeAnswer(escaped);
  // With 100 ms reads and a 5 s late limit, the 700 ms prompt or refusal comes after the link
  // stopped waiting.
  shortWaits(*link_, 5000);
  QVERIFY(!send(QStringLiteral("Hi")));
  QCOMPARE(int(link_->LastError), 22);
  QCOMPARE(link_->PartsSent, 0);
  QVERIFY(!link_->PduWritten);
  const QString next = QStringLiteral("Hello again");
  QVERIFY(send(next));
  QCOMPARE(link_->PartsSent, 1);
  QVERIFY(modem_->catchUp());
  // Exactly two send commands: the late prompt did not swallow the second one as text.
  QCOMPARE(modem_->commands().size(), 2);
  QVERIFY(modem_->commands().at(1).startsWith("AT+CMGS="));
  const QList<ModemSimulator::Message> got = modem_->messages();
  QCOMPARE(got.size(), 1);
  QCOMPARE(got.at(0).text, next);
}

// vanishAfter makes the simulator's device go away once it holds this many send commands and PDUs,
// before it answers the last.
void TestGsmSend::deviceGone_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("commands"); // the modem goes with this many AT+CMGS lines...
  QTest::addColumn<int>("pdus");     // ...and PDUs on record, before answering the last
  QTest::addColumn<bool>("pduWritten");
  QTest::addColumn<int>("partsSent");
  QTest::newRow("at the send command: nothing went out") << "Hi" << 1 << 0 << false << 0;
  QTest::newRow("after the PDU, before its answer") << "Hi" << 1 << 1 << true << 0;
  QTest::newRow("at the second of three parts") << QStringLiteral("x").repeated(300) << 2 << 1 << true << 1;
}

// The 20 s guard catches a link that keeps waiting after the device went. A gone device is not a
// silent one: Unanswered stays false, GoneText is the EIO text, RefusalText prefixes "COM1: ", and
// the log has one EIO entry.
void TestGsmSend::deviceGone() {
  QFETCH(QString, text);
  QFETCH(int, commands);
  QFETCH(int, pdus);
  QFETCH(bool, pduWritten);
  QFETCH(int, partsSent);
  modem_->vanishAfter(commands, pdus);
  link_->MessageText = text;
  link_->DestNumber = kNumber;
  // A hang guard: a link that missed the hang-up would wait a minute for the answer.
  auto sending = std::async(std::launch::async, [this] { return link_->Send(); });
  QVERIFY2(sending.wait_for(std::chrono::seconds(20)) == std::future_status::ready, "Send() hung");
  QVERIFY(!sending.get());
  QVERIFY(modem_->vanished());
  QVERIFY(link_->DeviceGone());
  QCOMPARE(link_->GoneText(), SerialError(EIO).text());
  QCOMPARE(link_->PduWritten, pduWritten);
  QCOMPARE(link_->PartsSent, partsSent);
  QVERIFY(!link_->Unanswered); // gone, not silent
  QCOMPARE(link_->RefusalText(), QStringLiteral("COM1: ") + SerialError(EIO).text());
  QCOMPARE(modem_->commands().size(), commands); // no part was tried after the device went
  QCOMPARE(modem_->messages().size(), pdus);
  const QByteArray log = readFile(logName());
  QCOMPARE(log.count(cp1251::encode(
               QStringLiteral(": CodeError: %1(%2)\r\n").arg(EIO).arg(SerialError(EIO).text()))),
           1);
  // Nothing more is written: the next message fails at once.
  QVERIFY(!send(QStringLiteral("Hi")));
  QVERIFY(!link_->PduWritten);
  QCOMPARE(link_->Exchange("AT\r\n", "OK"), QByteArray());
  // After the device went the next send fails at once and Exchange returns nothing, with LastError
  // 26.
  QCOMPARE(int(link_->LastError), 26);
}

// In Joined mode 7-bit text goes whole up to 160 septets, else in parts of 153 behind a header;
// UCS-2 takes 70 and 67. The euro takes 2 septets, so 152 + 2 = 154 does not fit: it opens part
// two with "ab" and 149 letters (153), leaving 51. "x[y]z{w}" is 12 septets, 480 for 40 copies = 3
// × 153 + 21. The mixed text has 104 characters: 67 + 37.
void TestGsmSend::joinedParts_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QList<int>>("units"); // septets or characters of each part's text
  QTest::addColumn<int>("coding");
  const QString a = QStringLiteral("a"), d = QStringLiteral(u"д");
  QTest::newRow("7-bit 160: one message without header") << a.repeated(160) << QList<int>{160} << 0;
  QTest::newRow("7-bit 161: 153 + 8") << a.repeated(161) << QList<int>{153, 8} << 0;
  QTest::newRow("euro on the boundary goes whole into the second part")
      << a.repeated(152) + u"€ab"_qs + a.repeated(200) << QList<int>{152, 153, 51} << 0;
  QTest::newRow("brackets throughout")
      << QStringLiteral("x[y]z{w}").repeated(40) << QList<int>{153, 153, 153, 21} << 0;
  QTest::newRow("Cyrillic 70: one message") << d.repeated(70) << QList<int>{70} << 8;
  QTest::newRow("Cyrillic 150: 67 + 67 + 16") << d.repeated(150) << QList<int>{67, 67, 16} << 8;
  QTest::newRow("mixed: all parts UCS-2 while Cyrillic is in them")
      << d.repeated(100) + u" €[]"_qs << QList<int>{67, 37} << 8;
}

// Every part must carry a header only when there are several, all with the first part's reference,
// the total, and sequence numbers from 1; the units per part and the rejoined text must match the
// row.
void TestGsmSend::joinedParts() {
  QFETCH(QString, text);
  QFETCH(QList<int>, units);
  QFETCH(int, coding);
  link_->LongTexts = LongTextMode::Joined;
  QVERIFY(send(text));
  const QList<ModemSimulator::Message> got = modem_->messages();
  QCOMPARE(got.size(), units.size());
  QCOMPARE(link_->PartsSent, int(units.size()));
  // sms_parts::count must predict the same number of parts before sending.
  QCOMPARE(sms_parts::count(text, LongTextMode::Joined), int(units.size()));
  QString joined;
  QList<int> gotUnits;
  const int total = int(units.size());
  int reference = -1;
  for (int i = 0; i < total; ++i) {
    const JoinedPart p = readPart(got.at(i).pdu);
    QCOMPARE(p.headerFlag, total > 1);
    QCOMPARE(p.coding, coding);
    if (total > 1) {
      if (i == 0)
        reference = p.reference;
      QCOMPARE(p.reference, reference);
      QCOMPARE(p.total, total);
      QCOMPARE(p.sequence, i + 1);
    }
    gotUnits.append(p.units);
    joined += p.text;
  }
  QCOMPARE(gotUnits, units);
  QCOMPARE(joined, text);
}

// Sends three long messages of two parts each: both parts of one message share a reference, and
// consecutive messages use different ones.
void TestGsmSend::joinedMessagesTakeNewReferences() {
  link_->LongTexts = LongTextMode::Joined;
  QList<int> references;
  for (int n = 0; n < 3; ++n) {
    modem_->clearRecord();
    QVERIFY(send(QStringLiteral("b").repeated(200)));
    const QList<ModemSimulator::Message> got = modem_->messages();
    QCOMPARE(got.size(), 2);
    QCOMPARE(readPart(got.at(0).pdu).reference, readPart(got.at(1).pdu).reference);
    references.append(readPart(got.at(0).pdu).reference);
  }
  QVERIFY(references.at(0) != references.at(1));
  QVERIFY(references.at(1) != references.at(2));
}

QTEST_GUILESS_MAIN(TestGsmSend)
#include "test_gsm_send.moc"
