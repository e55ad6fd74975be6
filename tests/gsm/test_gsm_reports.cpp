// Status reports of the network: the SMS-SUBMIT asking for them, their decoding and where the
// modem's answers carry them.
#include "GoldenFile.h"
#include "GsmTestSetup.h"
#include "ModemSimulator.h"
#include "gsm/DeliveryMatcher.h"
#include "gsm/PduEncoder.h"
#include "gsm/StatusReport.h"
#include "gsm/TSendSMS.h"

#include <QtTest>
#include <memory>

namespace {
// The recipient used in the matching tables, in the simulated reports and as the destination of
// sendWithReports.
const QString kNumber = QStringLiteral("71234567890");

// Builds a StatusReport from reference, recipient number and status in that field order, for the
// matching tables.
StatusReport report(int reference, const QString &number, int status) {
  return {reference, number, status};
}
} // namespace

using Outcome = StatusReport::Outcome;
// Registered so that Outcome can be a QTest data column.
Q_DECLARE_METATYPE(StatusReport::Outcome)

class TestGsmReports : public QObject {
  Q_OBJECT
private slots:
  void submissionAsksForReport_data();
  void submissionAsksForReport();
  void goldenReport_data();
  void goldenReport();
  void malformedReport_data();
  void malformedReport();
  void reportsAmongUnsolicited();
  void storedReportNotice_data();
  void storedReportNotice();
  void listedMessages();
  void matching_data();
  void matching();
  void sameNumber_data();
  void sameNumber();

  // Against the simulated modem.
  void init();
  void cleanup();
  void routing_data();
  void routing();
  void reportsOfEveryPart();
  void reportInsideAnotherAnswer();
  void storedReportAnnounced();
  void storedReportsListed();

private:
  // Sets the text and kNumber on the link and returns Send's result; status reports were already
  // switched on in init.
  bool sendWithReports(const QString &text);
  // Created only in init for the modem slots; cleanup resets all three whether or not they were
  // set.
  std::unique_ptr<PrivatePortMap> ports_;
  std::unique_ptr<ModemSimulator> modem_;
  std::unique_ptr<TSendSMS> link_;
};

using Reports = QList<StatusReport>;
// One call to DeliveryMatcher::expect: a recipient id, the dialled number and the references of
// its parts, in order.
struct Expectation {
  qint32 recipient;
  QString number;
  QList<int> references;
};
using Expectations = QList<Expectation>;
// The recipient settled after each report, 0 for none; negative: settled as failed.
using Settlements = QList<int>;
// Registered so the report and expectation lists can be QTest data columns.
Q_DECLARE_METATYPE(Reports)
Q_DECLARE_METATYPE(Expectations)

void TestGsmReports::submissionAsksForReport_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("joined");
  QTest::addColumn<QString>("golden");
  QTest::newRow("single 7-bit") << "Hi" << false << "submit/hi_report.bin";
  QTest::newRow("UCS-2 joined part") << u"Да"_qs << true << "submit/joined_ucs2_part_report.bin";
}

// Builds one submission and compares the command line with its length, followed by the PDU text,
// byte for byte with the golden file; only the single-message row is built 7-bit.
void TestGsmReports::submissionAsksForReport() {
  QFETCH(QString, text);
  QFETCH(bool, joined);
  QFETCH(QString, golden);
  const bool sevenBit = !joined;
  // Only the joined row carries a concatenation element; the single message has none.
  const auto part = joined ? std::optional(pdu::Concatenation{0xFF, 3, 3}) : std::nullopt;
  const pdu::Submission s = pdu::build(text, sevenBit, QStringLiteral("71234567890"), false, part, true);
  QCOMPARE("AT+CMGS=" + QByteArray::number(s.length) + "\r\n" + s.pduText, goldenBytes(golden));
}

// Each file holds one report as the modem announces it. Statuses 0x00 and 0x01 count as Delivered,
// 0x20 as Pending, 0x41 and 0x62 as Failed; an alphanumeric recipient decodes to an empty string.
void TestGsmReports::goldenReport_data() {
  QTest::addColumn<QString>("golden");
  QTest::addColumn<int>("reference");
  QTest::addColumn<QString>("recipient");
  QTest::addColumn<int>("status");
  QTest::addColumn<Outcome>("outcome");
  QTest::newRow("delivered") << "report/delivered.bin" << 0x2A << "71234567890" << 0x00 << Outcome::Delivered;
  QTest::newRow("even digit count, permanent error")
      << "report/permanent_error.bin" << 0x07 << "7123456789" << 0x41 << Outcome::Failed;
  QTest::newRow("centre still trying") << "report/still_trying.bin" << 0xFF << "71234567890" << 0x20
                                       << Outcome::Pending;
  QTest::newRow("temporary error, given up") << "report/given_up.bin" << 0x00 << "71234567890" << 0x62
                                             << Outcome::Failed;
  QTest::newRow("no centre address, lower case, optional fields")
      << "report/no_centre_lower_case_extra_fields.bin" << 0x80 << "71234567890" << 0x00 << Outcome::Delivered;
  QTest::newRow("alphanumeric recipient, forwarded")
      << "report/alphanumeric_recipient.bin" << 0x11 << "" << 0x01 << Outcome::Delivered;
}

void TestGsmReports::goldenReport() {
  QFETCH(QString, golden);
  QFETCH(int, reference);
  QFETCH(QString, recipient);
  QFETCH(int, status);
  QFETCH(Outcome, outcome);
  // The file holds the report as the modem announces it, with a ring in front.
  const QList<QByteArray> lines = statusReportLines({"\r\nRING\r\n", goldenBytes(golden)});
  QCOMPARE(lines.size(), 1);
  const StatusReport report = decodeStatusReport(lines.first());
  QCOMPARE(report.reference, reference);
  QCOMPARE(report.recipient, recipient);
  QCOMPARE(report.status, status);
  QCOMPARE(report.outcome(), outcome);
}

// Each of these must make decodeStatusReport throw: nothing, a non-hex digit, an odd number of
// digits, a PDU that ends before its status, and a PDU of another message type.
void TestGsmReports::malformedReport_data() {
  QTest::addColumn<QByteArray>("pdu");
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("not hex") << QByteArray("07919733000000F0062AZZ");
  QTest::newRow("odd length") << QByteArray("07919733000000F0062");
  QTest::newRow("cut before the status") << QByteArray("07919733000000F0062A0B911732547698F06221312140002162");
  QTest::newRow("an SMS-DELIVER") << QByteArray("07919733000000F0040B911732547698F0000062213121400021024834");
}

void TestGsmReports::malformedReport() {
  QFETCH(QByteArray, pdu);
  QVERIFY_THROWS_EXCEPTION(StatusReportError, decodeStatusReport(pdu));
}

// Only +CDS announcements give lines: the PDU line after each, in arrival order; the +CMTI and
// +CREG chunks are skipped.
void TestGsmReports::reportsAmongUnsolicited() {
  const QList<QByteArray> unsolicited = {"\r\n+CMTI: \"SM\",3\r\n", "\r\n+CDS: 6\r\n0006010B91\r\n",
                                         "\r\n+CREG: 1\r\n", "\r\n+CDS: 6\r\n0006020B91\r\n"};
  QCOMPARE(statusReportLines(unsolicited), QList<QByteArray>({"0006010B91", "0006020B91"}));
}

// The storage may be quoted or bare; a notice without an index, or another result code, yields an
// empty storage.
void TestGsmReports::storedReportNotice_data() {
  QTest::addColumn<QByteArray>("line");
  QTest::addColumn<QByteArray>("storage");
  QTest::addColumn<int>("index");
  QTest::newRow("quoted storage") << QByteArray("\r\n+CDSI: \"SR\",5\r\n") << QByteArray("SR") << 5;
  QTest::newRow("bare storage") << QByteArray("+CDSI: SM,12") << QByteArray("SM") << 12;
  QTest::newRow("no index") << QByteArray("+CDSI: \"SR\",") << QByteArray() << -1;
  QTest::newRow("other result") << QByteArray("+CMTI: \"SM\",5") << QByteArray() << -1;
}

void TestGsmReports::storedReportNotice() {
  QFETCH(QByteArray, line);
  QFETCH(QByteArray, storage);
  QFETCH(int, index);
  const StoredReport notice = ::storedReportNotice(line);
  QCOMPARE(notice.storage, storage);
  // The index is checked against the row only when a storage was read; with an empty storage it
  // must be -1.
  QCOMPARE(notice.index, notice.storage.isEmpty() ? -1 : index);
}

// Each +CMGL header gives the index before its first comma and the PDU on the next line; the final
// OK adds no entry. A +CMGR answer has no index, so its single entry carries -1.
void TestGsmReports::listedMessages() {
  const QByteArray list = "\r\n+CMGL: 1,0,,25\r\n07919733000000F0062A\r\n+CMGL: 14,1,,24\r\n0006FF\r\n\r\nOK\r\n";
  const QList<ListedPdu> listed = listedPdus(list);
  QCOMPARE(listed.size(), 2);
  QCOMPARE(listed.at(0).index, 1);
  QCOMPARE(listed.at(0).pdu, QByteArray("07919733000000F0062A"));
  QCOMPARE(listed.at(1).index, 14);
  QCOMPARE(listed.at(1).pdu, QByteArray("0006FF"));
  const QList<ListedPdu> read = listedPdus("\r\n+CMGR: 0,,25\r\n0006AB\r\n\r\nOK\r\n");
  QCOMPARE(read.size(), 1);
  QCOMPARE(read.first().index, -1);
  QCOMPARE(read.first().pdu, QByteArray("0006AB"));
}

// Each Settlements entry pairs with the report at the same position: a positive id is that
// recipient settled as delivered, a negative id settled as failed, 0 nothing settled.
void TestGsmReports::matching_data() {
  QTest::addColumn<Expectations>("expected");
  QTest::addColumn<Reports>("reports");
  QTest::addColumn<Settlements>("settled");
  const QString other = QStringLiteral("79001112233");
  QTest::newRow("one part delivered") << Expectations{{1, kNumber, {7}}} << Reports{report(7, kNumber, 0)}
                                      << Settlements{1};
  // Both 7 and 8 must be reported: report 8 settles nothing, report 7 then settles recipient 1.
  QTest::newRow("two parts: delivered when the second report comes")
      << Expectations{{1, kNumber, {7, 8}}} << Reports{report(8, kNumber, 0), report(7, kNumber, 0)}
      << Settlements{0, 1};
  // A repeated reference counts once, so part 8 is still missing and nothing settles.
  QTest::newRow("the same part reported twice is no second part")
      << Expectations{{1, kNumber, {7, 8}}} << Reports{report(7, kNumber, 0), report(7, kNumber, 0)}
      << Settlements{0, 0};
  // Status 0x20 is still pending and settles nothing; the later 0 settles recipient 1.
  QTest::newRow("still trying, then delivered")
      << Expectations{{1, kNumber, {7}}} << Reports{report(7, kNumber, 0x20), report(7, kNumber, 0)}
      << Settlements{0, 1};
  // A permanent error on part 8 settles recipient 1 as failed at once (-1); the later report of
  // part 7 finds nothing left to settle.
  QTest::newRow("one part given up settles the recipient as failed")
      << Expectations{{1, kNumber, {7, 8}}} << Reports{report(8, kNumber, 0x41), report(7, kNumber, 0)}
      << Settlements{-1, 0};
  QTest::newRow("unknown reference and another number are ignored")
      << Expectations{{1, kNumber, {7}}} << Reports{report(9, kNumber, 0), report(7, other, 0)}
      << Settlements{0, 0};
  // The same reference is told apart by number: the report for the other number settles 2, the one
  // for kNumber settles 1.
  QTest::newRow("the same reference for two numbers")
      << Expectations{{1, kNumber, {7}}, {2, other, {7}}} << Reports{report(7, other, 0), report(7, kNumber, 0)}
      << Settlements{2, 1};
  // Both recipients wait for reference 7 at one number: the first report goes to recipient 2,
  // expected last, the second to recipient 1.
  QTest::newRow("a reused reference belongs to the newest part")
      << Expectations{{1, kNumber, {7}}, {2, kNumber, {7}}}
      << Reports{report(7, kNumber, 0), report(7, kNumber, 0)} << Settlements{2, 1};
  // Expecting recipient 1 again drops reference 7, so its report settles nothing and reference 9
  // settles.
  QTest::newRow("a recipient expected again forgets its old parts")
      << Expectations{{1, kNumber, {7}}, {1, kNumber, {9}}} << Reports{report(7, kNumber, 0), report(9, kNumber, 0)}
      << Settlements{0, 1};
  // A part with reference -1 is not waited for, so the report of 7 alone settles recipient 1.
  QTest::newRow("parts without reference are not waited for")
      << Expectations{{1, kNumber, {-1, 7}}} << Reports{report(7, kNumber, 0)} << Settlements{1};
}

// Feeds the reports to take one at a time; the sign of each expected entry tells delivered or
// failed, qAbs the recipient, and the report's status must come back unchanged.
void TestGsmReports::matching() {
  QFETCH(Expectations, expected);
  QFETCH(Reports, reports);
  QFETCH(Settlements, settled);
  DeliveryMatcher matcher;
  for (const Expectation &e : expected)
    matcher.expect(e.recipient, e.number, e.references);
  for (qsizetype i = 0; i < reports.size(); ++i) {
    const auto got = matcher.take(reports.at(i));
    const int want = settled.at(i);
    QCOMPARE(got.has_value(), want != 0);
    if (got) {
      QCOMPARE(got->recipient, qAbs(want));
      QCOMPARE(got->delivered, want > 0);
      QCOMPARE(got->status, reports.at(i).status);
    }
  }
}

// Plus, blanks and punctuation in the dialled number are ignored and a leading 8 matches a leading
// 7; short numbers must be equal digit for digit, so a leading zero breaks the match; an empty
// reported number never matches.
void TestGsmReports::sameNumber_data() {
  QTest::addColumn<QString>("dialled");
  QTest::addColumn<QString>("reported");
  QTest::addColumn<bool>("same");
  QTest::newRow("equal") << kNumber << kNumber << true;
  QTest::newRow("written with plus and blanks") << "+7 (123) 456-78-90" << kNumber << true;
  QTest::newRow("national form in the report") << kNumber << "81234567890" << true;
  QTest::newRow("last digit differs") << kNumber << "71234567891" << false;
  QTest::newRow("short numbers must be equal") << "12345" << "012345" << false;
  QTest::newRow("alphanumeric report has no digits") << kNumber << "" << false;
}

void TestGsmReports::sameNumber() {
  QFETCH(QString, dialled);
  QFETCH(QString, reported);
  QFETCH(bool, same);
  QCOMPARE(DeliveryMatcher::sameNumber(dialled, reported), same);
}

// Only the five slots that talk to the modem get a private map, a simulator on COM1 and a link;
// the other slots run with all three empty.
void TestGsmReports::init() {
  static const QList<QByteArray> withModem = {"routing", "reportsOfEveryPart", "reportInsideAnotherAnswer",
                                              "storedReportAnnounced", "storedReportsListed"};
  if (!withModem.contains(QTest::currentTestFunction()))
    return;
  ports_ = std::make_unique<PrivatePortMap>();
  modem_ = std::make_unique<ModemSimulator>();
  ports_->map(1, modem_->devicePath());
  link_ = std::make_unique<TSendSMS>(1, QString());
  QCOMPARE(int(link_->LastError), 0);
  // Status reports are switched on before any send, and clearRecord afterwards leaves in the
  // record only the commands each test causes.
  link_->StatusReports = true;
  modem_->clearRecord();
}

// The link goes first, then the simulator it talks to, then the map that names the simulator's
// device.
void TestGsmReports::cleanup() {
  link_.reset();
  modem_.reset();
  ports_.reset();
}

bool TestGsmReports::sendWithReports(const QString &text) {
  link_->MessageText = text;
  link_->DestNumber = kNumber;
  return link_->Send();
}

// An empty answer keeps the simulator's default reply, which the first row shows is accepted. The
// link tries the first AT+CNMI form and falls back to the second only when refused; commands is
// how many of the two were sent.
void TestGsmReports::routing_data() {
  QTest::addColumn<QByteArray>("directAnswer");
  QTest::addColumn<QByteArray>("storedAnswer");
  QTest::addColumn<bool>("routed");
  QTest::addColumn<int>("commands");
  QTest::newRow("reports straight to the link") << QByteArray() << QByteArray() << true << 1;
  QTest::newRow("only stored and announced")
      << QByteArray("\r\n+CMS ERROR: 303\r\n") << QByteArray() << true << 2;
  QTest::newRow("neither") << QByteArray("\r\nERROR\r\n") << QByteArray("\r\nERROR\r\n") << false << 2;
}

void TestGsmReports::routing() {
  QFETCH(QByteArray, directAnswer);
  QFETCH(QByteArray, storedAnswer);
  QFETCH(bool, routed);
  QFETCH(int, commands);
  if (!directAnswer.isEmpty())
    modem_->setReply("AT+CNMI=2,1,0,1,0", directAnswer);
  if (!storedAnswer.isEmpty())
    modem_->setReply("AT+CNMI=2,1,0,2,0", storedAnswer);
  QCOMPARE(link_->RouteStatusReports(), routed);
  // first(commands) keeps the prefix of the two commands that must have been sent, e.g. one for
  // the first row.
  QCOMPARE(modem_->commands(),
           QList<QByteArray>({"AT+CNMI=2,1,0,1,0", "AT+CNMI=2,1,0,2,0"}).first(commands));
}

// With reportOnAccept(0) set, the simulator announces a report for each part it accepts; 300
// letters in Joined mode go as two parts with references 1 and 2. The first report settles
// nothing, the second settles recipient 5 as delivered, and a second take finds the store emptied.
void TestGsmReports::reportsOfEveryPart() {
  modem_->reportOnAccept(0);
  link_->LongTexts = LongTextMode::Joined; // two parts of one message on the phone
  QVERIFY(sendWithReports(QStringLiteral("x").repeated(300)));
  const QList<ModemSimulator::Message> sent = modem_->messages();
  QCOMPARE(sent.size(), 2);
  for (const ModemSimulator::Message &m : sent)
    QVERIFY(m.reportRequested);
  QCOMPARE(link_->MessageReferences, QList<int>({1, 2}));
  DeliveryMatcher matcher;
  matcher.expect(5, link_->DestNumber, link_->MessageReferences);
  const QList<StatusReport> reports = link_->TakeStatusReports();
  QCOMPARE(reports.size(), 2);
  QVERIFY(!matcher.take(reports.at(0)));
  const auto settled = matcher.take(reports.at(1));
  QVERIFY(settled && settled->delivered && settled->recipient == 5);
  QVERIFY(link_->TakeStatusReports().isEmpty());
}

void TestGsmReports::reportInsideAnotherAnswer() {
  // A late report of an earlier run comes inside the answer; the answer's own reference
  // is still read, and this part's report comes later, between commands.
  modem_->scriptPdu(0, {{0, ModemSimulator::statusReport(99, kNumber, 0)},
                        {0, "\r\n+CMGS: 5\r\n\r\nOK\r\n"}});
  QVERIFY(sendWithReports(QStringLiteral("Hi")));
  QCOMPARE(link_->MessageReferences, QList<int>({5}));
  DeliveryMatcher matcher;
  matcher.expect(1, kNumber, link_->MessageReferences);
  QList<StatusReport> reports = link_->TakeStatusReports();
  QCOMPARE(reports.size(), 1);
  QCOMPARE(reports.first().reference, 99);
  QVERIFY(!matcher.take(reports.first()));
  // A report arriving between commands is also collected by the next TakeStatusReports.
  modem_->sendUnsolicited(ModemSimulator::statusReport(5, kNumber, 0));
  reports = link_->TakeStatusReports();
  QCOMPARE(reports.size(), 1);
  QVERIFY(matcher.take(reports.first()));
}

// A +CDSI notice for index 4 makes the link read that entry with AT+CMGR=4, decode the report,
// then delete it with AT+CMGD=4, in that order.
void TestGsmReports::storedReportAnnounced() {
  const QByteArray pdu = ModemSimulator::statusReportPdu(3, kNumber, 0x41);
  modem_->setReply("AT+CMGR=4", "\r\n+CMGR: 0,,24\r\n" + pdu + "\r\n\r\nOK\r\n");
  modem_->sendUnsolicited("\r\n+CDSI: \"SR\",4\r\n");
  const QList<StatusReport> reports = link_->TakeStatusReports();
  QCOMPARE(reports.size(), 1);
  QCOMPARE(reports.first().reference, 3);
  QCOMPARE(reports.first().recipient, kNumber);
  QCOMPARE(reports.first().outcome(), StatusReport::Outcome::Failed);
  QCOMPARE(modem_->commands(), QList<QByteArray>({"AT+CMGR=4", "AT+CMGD=4"}));
}

void TestGsmReports::storedReportsListed() {
  // A received message (SMS-DELIVER) stays; the two reports are read and deleted.
  const QByteArray deliver = "0004" "0B911732547698F0" "0000" "62213121400021" "024834";
  // Three entries: index 1 holds the SMS-DELIVER, indices 2 and 7 hold reports with references 1
  // and 2.
  modem_->setReply("AT+CMGL=4", "\r\n+CMGL: 1,1,,20\r\n" + deliver + "\r\n+CMGL: 2,1,,24\r\n" +
                                    ModemSimulator::statusReportPdu(1, kNumber, 0) + "\r\n+CMGL: 7,1,,24\r\n" +
                                    ModemSimulator::statusReportPdu(2, kNumber, 0) + "\r\n\r\nOK\r\n");
  // Reports come back in list order, and each read entry is deleted by its own index; the
  // SMS-DELIVER at index 1 gets no delete.
  const QList<StatusReport> reports = link_->ReadStoredReports();
  QCOMPARE(reports.size(), 2);
  QCOMPARE(reports.at(0).reference, 1);
  QCOMPARE(reports.at(1).reference, 2);
  QCOMPARE(modem_->commands(), QList<QByteArray>({"AT+CMGL=4", "AT+CMGD=2", "AT+CMGD=7"}));
}

QTEST_GUILESS_MAIN(TestGsmReports)
#include "test_gsm_reports.moc"
