// What the client puts on the wire: exact request bytes, text conversion, settings and the
// description-document form of the proxy.
#include "GatewayTestFiles.h"
#include "LocalGateway.h"

#include "common/AppPaths.h"
#include "common/Cp1251.h"
#include "gateway/GatewaySettings.h"
#include "gateway/Sms.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <functional>

namespace {

const QString testNamespace = QStringLiteral("http://sms.test/ns");

using Call = std::function<void(SMSSoap &)>;

// The port differs on every run; the golden files name it @PORT@.
QByteArray withPortPlaceholder(QByteArray raw, quint16 port) {
  return raw.replace("Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n", "Host: 127.0.0.1:@PORT@\r\n");
}

// The text of the first element with the given local name in a request body.
QString elementText(const QByteArray &body, const QString &name) {
  // Matching on the local name alone means a namespace prefix on the element does not stop the
  // match.
  QXmlStreamReader xml(body);
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == name)
      return xml.readElementText();
  }
  // A missing element gives this marker rather than an empty string, so an expected empty text
  // cannot pass by accident.
  return QStringLiteral("<missing>");
}

// The names of the header lines of a request, in order.
QStringList headerNames(const QByteArray &raw) {
  // Everything before the blank line is the header block; its first line is the request line,
  // which mid(1) skips, and each name is the text before the first colon.
  const QList<QByteArray> lines = raw.left(raw.indexOf("\r\n\r\n")).split('\n');
  QStringList names;
  for (const QByteArray &line : lines.mid(1))
    names.append(QString::fromLatin1(line.left(line.indexOf(':'))));
  return names;
}

} // namespace

// One server serves every test of the case; init() resets what it has recorded and answers before
// each test.
class TestGatewayWire : public QObject {
  Q_OBJECT

private:
  LocalGateway server_;
  // Handed to app_paths::overrideExecutableDir; the settings tests write kyv.ini into it.
  QTemporaryDir executableDir_;

  // Each call builds a new proxy, so two calls in one test use two proxies against the same server
  // and namespace.
  std::unique_ptr<GatewayProxy> proxy() {
    return std::make_unique<GatewayProxy>(gateway::GatewayTarget(server_.url(), testNamespace));
  }

private slots:
  void initTestCase() {
    keepTrafficLocal();
    QVERIFY(executableDir_.isValid());
    // Set before any test runs, so every settings read looks for kyv.ini in the temporary
    // directory.
    app_paths::overrideExecutableDir(executableDir_.path());
  }

  // Each test starts with no recorded requests, the empty SendSMS answer and no settings file;
  // builtInSettings depends on the file being gone.
  void init() {
    server_.clearRequests();
    server_.answerWith({200, "OK", "text/xml; charset=utf-8", gatewayData("answers/send-empty.xml"), false});
    QFile::remove(executableDir_.filePath("kyv.ini"));
  }

  void requestBytes_data() {
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("golden");
    // The quote, apostrophe, angle brackets and ampersand in login and password test the escaping
    // of every argument, not only the message.
    QTest::newRow("SendSMS, Cyrillic text with markup and line breaks") << Call([](SMSSoap &p) {
      p.SendSMS(QStringLiteral("shop&co"), QStringLiteral("p<a>s\"s'"), QStringLiteral("+79161234567"),
                QStringLiteral("Привет, мир!\r\nЦена < 5 & > 3"));
    }) << "requests/SendSMS.http";
    QTest::newRow("SendSMS, empty texts")
        << Call([](SMSSoap &p) { p.SendSMS({}, {}, {}, {}); }) << "requests/SendSMS-empty.http";
    QTest::newRow("VerifySMSStatus") << Call([](SMSSoap &p) { p.VerifySMSStatus(57); })
                                     << "requests/VerifySMSStatus.http";
    // Written as a subtraction because 2147483648 does not fit in int, so the literal would not be
    // the int minimum.
    QTest::newRow("VerifySMSStatus, negative number")
        << Call([](SMSSoap &p) { p.VerifySMSStatus(-2147483647 - 1); })
        << "requests/VerifySMSStatus-min.http";
    QTest::newRow("SendSeveralSMS") << Call([](SMSSoap &p) {
      p.SendSeveralSMS(QStringLiteral("shop"), QStringLiteral("secret"),
                       {{QStringLiteral("+79161234567"), QStringLiteral("Первое")},
                        {QStringLiteral("+79037654321"), QStringLiteral("a&b")}});
    }) << "requests/SendSeveralSMS.http";
  }

  // Two calls through two proxies: the second may travel on the first one's connection, and
  // its bytes must be the same.
  void requestBytes() {
    QFETCH(Call, call);
    QFETCH(QString, golden);
    call(*proxy());
    call(*proxy());
    const QList<ReceivedRequest> received = server_.requests();
    QCOMPARE(received.size(), 2);
    const QByteArray expected = gatewayData(golden);
    for (const ReceivedRequest &request : received) {
      // The golden files carry @PORT@, so the received bytes get the same placeholder before
      // comparing.
      const QByteArray actual = withPortPlaceholder(request.raw, server_.port());
      if (actual != expected) {
        // On a mismatch the received bytes go to the temp directory, named after the golden file
        // plus ".actual", and the test stops at the first differing request.
        QFile dump(QDir::temp().filePath(QFileInfo(golden).fileName() + ".actual"));
        if (dump.open(QIODevice::WriteOnly))
          dump.write(actual);
        QFAIL(qPrintable("request differs from " + golden + ", received bytes in " + dump.fileName()));
      }
    }
  }

  // A body beyond a megabyte would make libcurl ask "Expect: 100-continue" on its own; the
  // header set stays the same.
  void longMessageKeepsTheHeaderSet() {
    // Each U+044F takes two bytes in UTF-8, so 600000 of them give a body of about 1.2 MB, past
    // one megabyte.
    proxy()->SendSMS(QStringLiteral("l"), QStringLiteral("p"), QStringLiteral("1"),
                     QString(600000, QChar(0x044f)));
    // value(0) gives an empty request if none arrived; headerNames then returns an empty list and
    // the comparison fails instead of crashing.
    QCOMPARE(headerNames(server_.requests().value(0).raw),
             QStringList({"Host", "User-Agent", "SOAPAction", "Content-Type", "Content-Length"}));
  }

  // Texts of the system come from cp1251 storage; the gateway gets the same letters in UTF-8.
  void cyrillicTextArrivesAsUtf8() {
    // The input comes through cp1251::decode; below, the same text is checked as raw UTF-8 bytes
    // in the body and as element text read back.
    const QString text = cp1251::decode("\xcf\xf0\xe8\xe2\xe5\xf2, \xb8\xe6\xe8\xea \xb9 5");
    proxy()->SendSMS(QStringLiteral("login"), QStringLiteral("password"), QStringLiteral("+7916"), text);
    const ReceivedRequest request = server_.requests().value(0);
    // The raw bytes are checked so that a character-reference form of the letters fails here even
    // though XML reading would accept it.
    QVERIFY(request.body.contains("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, \xd1\x91\xd0\xb6\xd0\xb8"
                                  "\xd0\xba \xe2\x84\x96 5"));
    QCOMPARE(elementText(request.body, QStringLiteral("Message")), QStringLiteral("Привет, ёжик № 5"));
  }

  void uncarriableCharacterIsRefused_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");
    // Positions count from 1: 'a' is 1, 'b' is 2, the control character is 3.
    QTest::newRow("control character") << QStringLiteral("ab\x01") + QStringLiteral("c")
                                       << "The Message holds a character that cannot be sent to the gateway "
                                          "(code 0001 at position 3)";
    QTest::newRow("escape") << QStringLiteral("\x1b[1m")
                            << "The Message holds a character that cannot be sent to the gateway "
                               "(code 001b at position 1)";
    QTest::newRow("lone surrogate") << QStringLiteral("x") + QChar(0xd800)
                                    << "The Message holds a character that cannot be sent to the gateway "
                                       "(code d800 at position 2)";
    // The emoji counts as one character although it is two UTF-16 units, so the lone low surrogate
    // after it and the space is at position 3, not 4; the complete pair itself is accepted.
    QTest::newRow("pair split in two") << QStringLiteral("😀 ") + QChar(0xde00)
                                       << "The Message holds a character that cannot be sent to the gateway "
                                          "(code de00 at position 3)";
  }

  // Nothing is sent: a request the XML writer would have to mangle never leaves the client.
  void uncarriableCharacterIsRefused() {
    QFETCH(QString, message);
    QFETCH(QString, error);
    try {
      proxy()->SendSMS(QStringLiteral("l"), QStringLiteral("p"), QStringLiteral("1"), message);
      QFAIL("the call went through");
    } catch (const GatewayError &e) {
      QCOMPARE(e.text(), error);
    }
    // The refusal is a thrown GatewayError, and the server must have seen no request at all.
    QCOMPARE(server_.requests().size(), 0);
  }

  // Section and key names are in upper case here and in mixed case in settingsFollowTheFile; both
  // must be read, and the [params] section before them must not get in the way.
  void settingsFromIniFile() {
    QFile ini(executableDir_.filePath("kyv.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[params]\r\nLang=Russian\r\n[GATEWAY]\r\nurl=" + server_.url().toLatin1() +
              "\r\nNAMESPACE=urn:brisk:test\r\n");
    ini.close();
    CreateGatewayProxy()->VerifySMSStatus(1);
    const ReceivedRequest request = server_.requests().value(0);
    QCOMPARE(request.target, QByteArray("/sms.asmx"));
    // The SOAPAction is the namespace from the file, a slash and the method name.
    QVERIFY(request.raw.contains("\r\nSOAPAction: \"urn:brisk:test/VerifySMSStatus\"\r\n"));
    QVERIFY(request.body.contains("<VerifySMSStatus xmlns=\"urn:brisk:test\">"));
  }

  // A change of the settings file, even one of the same size at once, or its removal, is seen
  // by the next proxy made from the settings.
  void settingsFollowTheFile() {
    const QString path = executableDir_.filePath("kyv.ini");
    const QString builtIn = QString::fromUtf16(gateway::defaultServiceNamespace);
    // The first two namespaces have the same length, so the rewritten file keeps its size; the
    // empty entry removes the file and expects the built-in namespace.
    for (const QString serviceNamespace : {"urn:brisk:aaaa", "urn:brisk:bbbb", "", "urn:brisk:cccc"}) {
      QFile::remove(path);
      if (!serviceNamespace.isEmpty()) {
        QFile ini(path);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[gateway]\r\nUrl=" + server_.url().toLatin1() +
                  "\r\nNamespace=" + serviceNamespace.toLatin1() + "\r\n");
      }
      QCOMPARE(gateway::readGatewaySettings().serviceNamespace,
               serviceNamespace.isEmpty() ? builtIn : serviceNamespace);
      if (serviceNamespace.isEmpty())
        continue; // the built-in address is not called
      // Cleared each round so that value(0) is this round's request.
      server_.clearRequests();
      CreateGatewayProxy()->VerifySMSStatus(1);
      const QByteArray action = "\r\nSOAPAction: \"" + serviceNamespace.toLatin1() + "/VerifySMSStatus\"\r\n";
      QVERIFY2(server_.requests().value(0).raw.contains(action), action.constData());
    }
  }

  void builtInSettings() {
    QCOMPARE(CreateGatewayProxy()->endpoint(), QString::fromUtf16(gateway::defaultEndpointUrl));
    const gateway::GatewaySettings settings = gateway::readGatewaySettings();
    QCOMPARE(settings.serviceNamespace, QString::fromUtf16(gateway::defaultServiceNamespace));
    // Only endpoint() is read, so nothing is sent to port 9.
    QCOMPARE(CreateGatewayProxy(false, QStringLiteral("http://127.0.0.1:9/x"))->endpoint(),
             QStringLiteral("http://127.0.0.1:9/x"));
  }

  void addressMustBeHttp_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("ftp") << "ftp://127.0.0.1/sms.asmx";
    QTest::newRow("no scheme") << "127.0.0.1/sms.asmx";
    QTest::newRow("empty host") << "http:///sms.asmx";
  }

  void addressMustBeHttp() {
    QFETCH(QString, address);
    try {
      // The address is used exactly as given, and the error message repeats it.
      GatewayProxy({address, testNamespace}).VerifySMSStatus(1);
      QFAIL("the call went through");
    } catch (const GatewayError &e) {
      QCOMPARE(e.text(), QStringLiteral("The gateway address '%1' is not an http or https URL").arg(address));
    }
  }

  void descriptionDocument_data() {
    QTest::addColumn<QByteArray>("location"); // put into the served description
    QTest::addColumn<QString>("endpoint");    // expected; "%URL%" stands for the server's base
    QTest::newRow("absolute address") << QByteArray("%URL%/gate/sms.asmx") << "%URL%/gate/sms.asmx";
    QTest::newRow("relative address") << QByteArray("/other/sms.asmx") << "%URL%/other/sms.asmx";
  }

  void descriptionDocument() {
    QFETCH(QByteArray, location);
    QFETCH(QString, endpoint);
    // The base URL with an empty path; "%URL%" in the row data is replaced by it.
    const QString base = server_.url(QString());
    const QByteArray document =
        gatewayData("sms.wsdl").replace("@LOCATION@", location.replace("%URL%", base.toLatin1()));
    // The GET for the description gets the document; any other request is the SendSMS post and
    // gets a three-item answer.
    server_.setResponder([document](const ReceivedRequest &request) {
      if (request.method == "GET")
        return CannedAnswer{200, "OK", "text/xml; charset=utf-8", document, false};
      return CannedAnswer{200, "OK", "text/xml", gatewayData("answers/send-three.xml"), false};
    });
    // The proxy reads the description first and takes its endpoint from the location; a relative
    // "/other/sms.asmx" is resolved against the server base.
    auto proxy = CreateGatewayProxy(true, server_.url(QStringLiteral("/sms.asmx?WSDL")));
    QCOMPARE(proxy->SendSMS("l", "p", "1", "m"), ArrayOfInt({57, 0, 2}));
    QCOMPARE(proxy->endpoint(), QString(endpoint).replace("%URL%", base));
    const QList<ReceivedRequest> received = server_.requests();
    QCOMPARE(received.size(), 2); // the description is read once
    QCOMPARE(received[0].target, QByteArray("/sms.asmx?WSDL"));
    // The thread's handle posted before; nothing of those posts is left in the GET.
    QCOMPARE(received[0].method, QByteArray("GET"));
    QCOMPARE(headerNames(received[0].raw), QStringList({"Host", "User-Agent"}));
    QCOMPARE(received[0].body, QByteArray());
    // The post goes to the path of the endpoint taken from the description.
    QCOMPARE(received[1].target, QUrl(proxy->endpoint()).path().toLatin1());
  }

  void descriptionFromSettings() {
    QFile ini(executableDir_.filePath("kyv.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The settings name only the service address; asking for a description makes the proxy fetch
    // that address with "?WSDL" appended.
    ini.write("[gateway]\r\nUrl=" + server_.url().toLatin1() + "\r\n");
    ini.close();
    const QByteArray document = gatewayData("sms.wsdl").replace("@LOCATION@", server_.url().toLatin1());
    server_.answerWith({200, "OK", "text/xml", document, false});
    QCOMPARE(CreateGatewayProxy(true)->endpoint(), server_.url());
    QCOMPARE(server_.requests().value(0).target, QByteArray("/sms.asmx?WSDL"));
  }

  void unusableDescription_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("error"); // "%URL%" stands for the description's URL
    // Renaming the port leaves the description with no port named SMSSoap.
    QTest::newRow("no port SMSSoap")
        << 200 << gatewayData("sms.wsdl").replace("name=\"SMSSoap\" binding", "name=\"SMSHttp\" binding")
        << "The service description '%URL%' has no address for port \"SMSSoap\" of service \"SMS\"";
    // The truncated document is 17 characters long, and the parser's error names column 17, where
    // the text ends.
    QTest::newRow("not XML") << 200 << QByteArray("<wsdl:definitions")
                             << "The service description '%URL%' is not readable XML: "
                                "Premature end of document. (line 1, column 17)";
    // An HTTP failure is reported with its reason phrase and status code, followed by the
    // description URL.
    QTest::newRow("not found") << 404 << QByteArray() << "Not Found (404) - '%URL%'";
  }

  void unusableDescription() {
    QFETCH(int, status);
    QFETCH(QByteArray, document);
    QFETCH(QString, error);
    // The reason phrase is chosen to fit the status, 200 or 404.
    server_.answerWith({status, status == 200 ? "OK" : "Not Found", "text/xml", document, false});
    const QString url = server_.url(QStringLiteral("/sms.asmx?WSDL"));
    try {
      CreateGatewayProxy(true, url)->SendSMS("l", "p", "1", "m");
      QFAIL("the call went through");
    } catch (const GatewayError &e) {
      // %URL% becomes the full description URL, "?WSDL" included.
      QCOMPARE(e.text(), error.replace("%URL%", url));
    }
    QCOMPARE(server_.requests().size(), 1); // no call without an endpoint
  }
};

QTEST_GUILESS_MAIN(TestGatewayWire)
#include "test_gateway_wire.moc"
