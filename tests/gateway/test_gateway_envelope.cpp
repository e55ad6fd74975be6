// The envelope as the gateway has always received it: every text comes out as Qt's XML writer
// writes it, with a CR as a character reference, and reads back unchanged; a text or a
// namespace XML cannot carry is refused before anything is sent.
#include "gateway/GatewayError.h"
#include "gateway/SoapRequest.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

using gateway::SoapRequest;

namespace {

const QString testNamespace = QStringLiteral("http://sms.test/ns");

// The envelope as QXmlStreamWriter writes it, a CR kept as a character reference.
QByteArray writtenByQt(const QString &serviceNamespace, const QString &text) {
  // The three prefixes are declared before the first start element, so they all land on Envelope.
  const QString envelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
  QString out;
  QXmlStreamWriter writer(&out);
  writer.writeNamespace(envelopeNs, QStringLiteral("SOAP-ENV"));
  writer.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
  writer.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
  writer.writeStartElement(envelopeNs, QStringLiteral("Envelope"));
  writer.writeStartElement(envelopeNs, QStringLiteral("Body"));
  writer.writeStartElement(QStringLiteral("SendSMS"));
  // The default namespace is declared on SendSMS itself; Message, written without a namespace URI,
  // falls within it.
  writer.writeDefaultNamespace(serviceNamespace);
  writer.writeStartElement(QStringLiteral("Message"));
  // Each CR between pieces is written as the reference &#13; so a reader cannot normalize it to
  // LF; "a\rb" becomes "a&#13;b".
  const QStringList pieces = text.split(QLatin1Char('\r'));
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    if (i > 0)
      writer.writeEntityReference(QStringLiteral("#13"));
    // Empty pieces are skipped, so CRs in a row give references in a row, and empty text writes
    // nothing into Message.
    if (!pieces[i].isEmpty())
      writer.writeCharacters(pieces[i]);
  }
  writer.writeEndDocument();
  // No writeStartDocument was called, so the declaration naming UTF-8 is added by hand in front of
  // the UTF-8 bytes.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + out.toUtf8();
}

// The code under test: a SendSMS request with Message as its one argument.
QByteArray written(const QString &serviceNamespace, const QString &text) {
  SoapRequest request(serviceNamespace, QStringLiteral("SendSMS"));
  request.addText(QStringLiteral("Message"), text);
  return request.finish();
}

// Every code point up to 0xfffd that XML 1.0 allows: tab, LF, CR, 0x20 to 0xd7ff and 0xe000
// onward; control characters and surrogates stay out, and the loop stops before 0xfffe.
QString everyCarriableCharacter() {
  QString text;
  for (char32_t c = 1; c <= 0xfffd; ++c) {
    const bool allowed = c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || c >= 0xe000;
    if (allowed)
      text.append(QChar(char16_t(c)));
  }
  for (char32_t c : {0x10000u, 0x1f600u, 0x10fffdu, 0x10ffffu}) // pairs, first to last plane
    text.append(QString::fromUcs4(&c, 1));
  return text;
}

} // namespace

class TestGatewayEnvelope : public QObject {
  Q_OBJECT

private slots:
  void textAsQtWritesIt_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("every carriable character") << everyCarriableCharacter();
    QTest::newRow("markup and quotes") << QStringLiteral("<a href=\"x\">&amp;</a> ']]>'");
    QTest::newRow("line breaks of every kind") << QStringLiteral("\r\n1\r2\n3\t\r\r");
    QTest::newRow("Cyrillic") << QStringLiteral("Привет, ёжик № 5");
    QTest::newRow("empty") << QString();
  }

  void textAsQtWritesIt() {
    QFETCH(QString, text);
    const QByteArray body = written(testNamespace, text);
    // Compared byte for byte with Qt's writer, then the Message text must read back unchanged, CRs
    // included.
    QCOMPARE(body, writtenByQt(testNamespace, text));
    QXmlStreamReader xml(body);
    while (xml.readNextStartElement() && xml.name() != QLatin1String("Message")) {
    }
    QCOMPARE(xml.readElementText(), text);
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
  }

  // Qt's writer puts a namespace declaration's value in as it is, so a namespace with a quote or
  // an ampersand would make a broken request; the value reads back as given.
  void namespaceReadsBack_data() {
    QTest::addColumn<QString>("serviceNamespace");
    QTest::newRow("plain") << testNamespace;
    // Namespace values whose characters would break an attribute if they were written unescaped.
    QTest::newRow("query with ampersand") << QStringLiteral("http://sms.test/ns?a=1&b=<2>");
    QTest::newRow("quote") << QStringLiteral("urn:\"quoted\"");
    QTest::newRow("blanks of every kind") << QStringLiteral("urn:a\tb\nc\rd e");
    QTest::newRow("Cyrillic") << QStringLiteral("http://смс.рф/ns");
  }

  void namespaceReadsBack() {
    QFETCH(QString, serviceNamespace);
    QXmlStreamReader xml(written(serviceNamespace, QStringLiteral("m")));
    while (xml.readNextStartElement() && xml.name() != QLatin1String("SendSMS")) {
    }
    QCOMPARE(xml.namespaceUri().toString(), serviceNamespace);
    QCOMPARE(xml.readElementText(QXmlStreamReader::IncludeChildElements), QStringLiteral("m"));
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
  }

  void uncarriableCharacterIsRefused_data() {
    QTest::addColumn<QString>("serviceNamespace");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // Positions count from 1 and codes are printed as four hex digits: in "ok" followed by U+FFFE
    // the bad character is third, and in "urn:" followed by 0x07 it is fifth.
    QTest::newRow("in the text") << testNamespace << QStringLiteral("ok") + QChar(0xfffe)
                                 << "The Message holds a character that cannot be sent to the gateway "
                                    "(code fffe at position 3)";
    // A high surrogate at the end has nothing to pair with.
    QTest::newRow("high surrogate at the end") << testNamespace << QStringLiteral("ok") + QChar(0xd83d)
                                               << "The Message holds a character that cannot be sent to "
                                                  "the gateway (code d83d at position 3)";
    QTest::newRow("in the namespace") << QStringLiteral("urn:\x07") << QStringLiteral("m")
                                      << "The service namespace holds a character that cannot be sent to "
                                         "the gateway (code 0007 at position 5)";
  }

  void uncarriableCharacterIsRefused() {
    QFETCH(QString, serviceNamespace);
    QFETCH(QString, text);
    QFETCH(QString, error);
    try {
      written(serviceNamespace, text);
      QFAIL("the request was written");
    } catch (const GatewayError &e) {
      QCOMPARE(e.text(), error);
    }
  }
};

QTEST_GUILESS_MAIN(TestGatewayEnvelope)
#include "test_gateway_envelope.moc"
