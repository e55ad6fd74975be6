// Numbers as people write them, read for a default country: the E.164 form or a refusal;
// and the modem's destination address made from it.
#include "gsm/PduEncoder.h"
#include "numbers/PhoneNumbers.h"

#include <QtTest>

class TestPhoneNumbers : public QObject {
  Q_OBJECT
private slots:
  void readsForRegion_data() {
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("e164"); // empty: invalid
    const QString ruMobile = QStringLiteral("+79001234567");
    QTest::newRow("RU national with 8") << "RU" << "8 900 123-45-67" << ruMobile;
    QTest::newRow("RU +7") << "RU" << "+7 (900) 123-45-67" << ruMobile;
    QTest::newRow("RU 7 without plus") << "RU" << "7 900 123 45 67" << ruMobile;
    QTest::newRow("RU ten digits in parentheses") << "RU" << "(900) 1234567" << ruMobile;
    QTest::newRow("RU blanks around") << "RU" << "  89001234567  " << ruMobile;
    QTest::newRow("RU hyphens only") << "RU" << "8-900-123-45-67" << ruMobile;
    QTest::newRow("RU letters") << "RU" << "8 900 123-45-6A" << "";
    QTest::newRow("RU letters only") << "RU" << "call me" << "";
    QTest::newRow("RU too short") << "RU" << "8 900 123-45" << "";
    QTest::newRow("RU too long") << "RU" << "8 900 123-45-67-89" << "";
    QTest::newRow("RU short code") << "RU" << "112" << "";
    QTest::newRow("RU empty") << "RU" << "" << "";
    QTest::newRow("RU blanks only") << "RU" << "   " << "";
    QTest::newRow("RU 8 read as a country code") << "RU" << "+8 900 123-45-67" << "";
    QTest::newRow("DE national with 0") << "DE" << "0151 23456789" << "+4915123456789";
    QTest::newRow("DE international with 00") << "DE" << "0049 151 2345-6789" << "+4915123456789";
    QTest::newRow("DE +49 in parentheses") << "DE" << "+49 (30) 123456-78" << "+493012345678";
    QTest::newRow("DE a Russian number") << "DE" << "+7 900 123 45 67" << ruMobile;
    // The same digits mean another subscriber where 8 is no trunk prefix: a Munich number.
    QTest::newRow("DE the Russian national form") << "DE" << "8 900 123-45-67" << "+4989001234567";
    QTest::newRow("DE short code") << "DE" << "110" << "";
    QTest::newRow("DE too short") << "DE" << "0151 23" << "";
    QTest::newRow("US national") << "US" << "(201) 555-0123" << "+12015550123";
    QTest::newRow("US with 1") << "US" << "1-201-555-0123" << "+12015550123";
    QTest::newRow("US +1") << "US" << "+1 201 555 0123" << "+12015550123";
    QTest::newRow("US letters") << "US" << "1-800-FLOWERS" << "";
    QTest::newRow("US too short") << "US" << "201-555-012" << "";
    QTest::newRow("US too long") << "US" << "201-555-0123-4567" << "";
    QTest::newRow("US short code") << "US" << "911" << "";
  }
  void readsForRegion() {
    QFETCH(QString, region);
    QFETCH(QString, written);
    QFETCH(QString, e164);
    const CheckedNumber checked = PhoneNumbers(region).check(written);
    QCOMPARE(checked.valid, !e164.isEmpty());
    QCOMPARE(checked.e164, e164);
    // A refusal always says why: the result line and the contact dialog show it.
    QCOMPARE(checked.reason.isEmpty(), checked.valid);
  }

  void regionFallsBackToDefault_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected"); // empty: the system's default
    QTest::newRow("lower case") << "de" << "DE";
    QTest::newRow("blanks") << " US " << "US";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("unknown code") << "XX" << "";
    QTest::newRow("not a code") << "Russia" << "";
  }
  void regionFallsBackToDefault() {
    QFETCH(QString, given);
    QFETCH(QString, expected);
    const QString region = PhoneNumbers(given).region();
    QCOMPARE(region, expected.isEmpty() ? PhoneNumbers::defaultRegion() : expected);
    QVERIFY(PhoneNumbers::knownRegion(region));
  }

  // The national form leaves for the modem as the international number with type 91.
  void modemAddressOfNationalNumber() {
    const CheckedNumber checked = PhoneNumbers(QStringLiteral("RU")).check(QStringLiteral("8 900 123-45-67"));
    QCOMPARE(checked.digits(), QStringLiteral("79001234567"));
    const pdu::Submission submission = pdu::build(QStringLiteral("Hi"), true, checked.digits(), false);
    // first octet, message reference, then 11 digits, type 91 and the swapped semi-octets
    QVERIFY(submission.pduText.startsWith("0011000B919700214365F7"));
  }
};

QTEST_GUILESS_MAIN(TestPhoneNumbers)
#include "test_phone_numbers.moc"
