// Status reports of the network: the SMS-SUBMIT asking for them, their decoding and where the
// modem's answers carry them.
#include "GoldenFile.h"
#include "gsm/PduEncoder.h"
#include "gsm/StatusReport.h"

#include <QtTest>

using Outcome = StatusReport::Outcome;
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
};

void TestGsmReports::submissionAsksForReport_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("joined");
  QTest::addColumn<QString>("golden");
  QTest::newRow("single 7-bit") << "Hi" << false << "submit/hi_report.bin";
  QTest::newRow("UCS-2 joined part") << u"Да"_qs << true << "submit/joined_ucs2_part_report.bin";
}

void TestGsmReports::submissionAsksForReport() {
  QFETCH(QString, text);
  QFETCH(bool, joined);
  QFETCH(QString, golden);
  const bool sevenBit = !joined;
  const auto part = joined ? std::optional(pdu::Concatenation{0xFF, 3, 3}) : std::nullopt;
  const pdu::Submission s = pdu::build(text, sevenBit, QStringLiteral("71234567890"), false, part, true);
  QCOMPARE("AT+CMGS=" + QByteArray::number(s.length) + "\r\n" + s.pduText, goldenBytes(golden));
}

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

void TestGsmReports::reportsAmongUnsolicited() {
  const QList<QByteArray> unsolicited = {"\r\n+CMTI: \"SM\",3\r\n", "\r\n+CDS: 6\r\n0006010B91\r\n",
                                         "\r\n+CREG: 1\r\n", "\r\n+CDS: 6\r\n0006020B91\r\n"};
  QCOMPARE(statusReportLines(unsolicited), QList<QByteArray>({"0006010B91", "0006020B91"}));
}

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
  QCOMPARE(notice.index, notice.storage.isEmpty() ? -1 : index);
}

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

QTEST_GUILESS_MAIN(TestGsmReports)
#include "test_gsm_reports.moc"
