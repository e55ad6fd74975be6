// How the client reads what the gateway answers, and how every kind of failure reads.
#include "GatewayTestFiles.h"
#include "LocalGateway.h"

#include "gateway/Sms.h"
#include "gateway/SoapResponse.h"

#include <QtTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

const QString testNamespace = QStringLiteral("http://sms.test/ns");

// Turns SendSMS's integers into decimal text so both operations compare against one QStringList
// column; an empty array gives an empty list.
QStringList asTexts(const ArrayOfInt &numbers) {
  QStringList texts;
  for (qint32 n : numbers)
    texts.append(QString::number(n));
  return texts;
}

// A listening socket whose queue is full: further connection attempts get no reply at all.
class UnansweredPort {
public:
  // Binds to port 0 on loopback so the system picks a free port, which getsockname then writes
  // back into address.
  UnansweredPort() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(listener_, 0);
    ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
    // After getsockname, address carries the chosen port, so the filler connects below aim at this
    // same listener.
    port_ = ntohs(address.sin_port);
    // The connects are non-blocking so each returns at once instead of waiting on the filled
    // queue, and the sockets stay open in fillers_ because closing them would empty the queue
    // again.
    for (int i = 0; i < 4; ++i) { // fills the accept queue; SYNs beyond it are dropped
      const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address);
      fillers_.push_back(client);
    }
  }
  // Closes the filler clients before the listener; afterwards the port is released.
  ~UnansweredPort() {
    for (int fd : fillers_)
      ::close(fd);
    ::close(listener_);
  }
  quint16 port() const { return port_; }

private:
  int listener_ = -1;
  quint16 port_ = 0;
  // Client sockets that keep the accept queue full for as long as the object lives.
  std::vector<int> fillers_;
};

// A port nobody listens on: taken from the system, then released.
quint16 closedPort() {
  // Binds to port 0 without ever listening and closes the socket, so nothing listens on the
  // returned port and a connection there is expected to be refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

} // namespace

// One LocalGateway serves every test function; each data-driven row installs its own canned answer
// before it calls, so rows do not carry answers over.
class TestGatewayAnswers : public QObject {
  Q_OBJECT

private:
  LocalGateway server_;

  // A new proxy for each call, aimed at the server's default /sms.asmx path.
  GatewayProxy proxy() { return GatewayProxy({server_.url(), testNamespace}); }

  // Calls operation ("send" or "verify") and gives its items as texts.
  QStringList callOperation(const QString &operation) {
    // "send" calls SendSMS with placeholder arguments; any other operation name calls
    // VerifySMSStatus for message 57, the number the canned answers carry.
    GatewayProxy p = proxy();
    if (operation == QLatin1String("send"))
      return asTexts(
          p.SendSMS(QStringLiteral("l"), QStringLiteral("p"), QStringLiteral("+7"), QStringLiteral("m")));
    return p.VerifySMSStatus(57);
  }

  void addAnswerColumns() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
  }

  void serveFetchedAnswer() {
    QFETCH(int, status);
    QFETCH(QByteArray, reason);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    // The two false values leave silent and hangUp off, so the server answers with exactly this
    // status, reason, type and body.
    server_.answerWith({status, reason, contentType, body, false, false});
  }

private slots:
  void initTestCase() { keepTrafficLocal(); }

  // Rows where the call must succeed; items is what the client should return, written as text.
  void resultItems_data() {
    addAnswerColumns();
    QTest::addColumn<QStringList>("items");
    // The usual content type, for rows that do not test the type itself.
    const QByteArray xml = "text/xml; charset=utf-8";
    QTest::newRow("three integers: message 57, 2 parts")
        << "send" << 200 << QByteArray("OK") << xml << gatewayData("answers/send-three.xml")
        << QStringList{"57", "0", "2"};
    QTest::newRow("two integers") << "send" << 200 << QByteArray("OK") << xml
                                  << gatewayData("answers/send-two.xml") << QStringList{"57", "0"};
    QTest::newRow("four integers") << "send" << 200 << QByteArray("OK") << xml
                                   << gatewayData("answers/send-four.xml")
                                   << QStringList{"57", "0", "2", "9"};
    QTest::newRow("empty result") << "send" << 200 << QByteArray("OK") << xml
                                  << gatewayData("answers/send-empty.xml") << QStringList{};
    QTest::newRow("wrapper without result") << "send" << 200 << QByteArray("OK") << xml
                                            << gatewayData("answers/send-no-result.xml") << QStringList{};
    // -12 and 2147483647, the largest signed 32-bit value, show that negative numbers and the full
    // positive range are accepted.
    QTest::newRow("result named RESULT among others, header, prefixes, blanks")
        << "send" << 200 << QByteArray("OK") << QByteArray("text/xml")
        << gatewayData("answers/send-formatted.xml") << QStringList{"-12", "0", "2147483647"};
    QTest::newRow("delivered") << "verify" << 200 << QByteArray("OK") << xml
                               << gatewayData("answers/verify-delivered.xml")
                               << QStringList{"57", "st_deliver", "Доставлено & принято"};
    QTest::newRow("single item") << "verify" << 200 << QByteArray("OK") << xml
                                 << gatewayData("answers/verify-single.xml") << QStringList{"57"};
    QTest::newRow("result named Return among others")
        << "verify" << 200 << QByteArray("OK") << xml << gatewayData("answers/verify-return.xml")
        << QStringList{"1", "st_wait"};
    // A success status other than 200 is still read as an answer.
    QTest::newRow("status 202") << "verify" << 202 << QByteArray("Accepted") << xml
                                << gatewayData("answers/verify-single.xml") << QStringList{"57"};
    // With parameters, text/html is not refused, whereas the bare "text/html" rows in
    // failures_data are refused by type.
    QTest::newRow("html type with parameters is not refused by its type")
        << "verify" << 200 << QByteArray("OK") << QByteArray("text/html; charset=utf-8")
        << gatewayData("answers/verify-single.xml") << QStringList{"57"};
    // Without any Content-Type, the body alone decides.
    QTest::newRow("no content type") << "verify" << 200 << QByteArray("OK") << QByteArray()
                                     << gatewayData("answers/verify-single.xml") << QStringList{"57"};
    // A server error that still carries the gateway's verdict: reading it as a failure would
    // mark an accepted message as not sent and invite a duplicate.
    QTest::newRow("500 with an ordinary answer: accepted")
        << "send" << 500 << QByteArray("Internal Server Error") << xml
        << gatewayData("answers/send-three.xml") << QStringList{"57", "0", "2"};
    // A 500 is read like a 200 whenever its body parses as an answer, for both operations and for
    // the formatted answer.
    QTest::newRow("500 with an answer for the general reader")
        << "send" << 500 << QByteArray("Internal Server Error") << QByteArray("text/xml")
        << gatewayData("answers/send-formatted.xml") << QStringList{"-12", "0", "2147483647"};
    QTest::newRow("500 with a delivery state") << "verify" << 500 << QByteArray("Internal Server Error")
                                               << xml << gatewayData("answers/verify-delivered.xml")
                                               << QStringList{"57", "st_deliver", "Доставлено & принято"};
  }

  // serveFetchedAnswer has to run before the call, since it sets what the server will answer.
  void resultItems() {
    QFETCH(QString, operation);
    QFETCH(QStringList, items);
    serveFetchedAnswer();
    QCOMPARE(callOperation(operation), items);
  }

  void failures_data() {
    addAnswerColumns();
    QTest::addColumn<QString>("error"); // "%URL%" stands for the endpoint
    const QByteArray xml = "text/xml; charset=utf-8";
    // One fault body for both rows: its faultstring becomes the error text whether the status is
    // 500 or 200.
    const QByteArray fault = gatewayData("answers/fault.xml");
    QTest::newRow("fault with status 500") << "send" << 500 << QByteArray("Internal Server Error") << xml
                                           << fault << "Неверный логин или пароль";
    QTest::newRow("fault with status 200")
        << "verify" << 200 << QByteArray("OK") << xml << fault << "Неверный логин или пароль";
    // When the faultstring is missing, the client reports a fixed text instead.
    QTest::newRow("fault without fault string") << "send" << 500 << QByteArray("Internal Server Error") << xml
                                                << gatewayData("answers/fault-no-string.xml")
                                                << "The gateway reported a SOAP fault without a fault string";
    // A status error is reported as "reason (status) - 'url'", here "Not Found (404) - '...'".
    QTest::newRow("404 page") << "send" << 404 << QByteArray("Not Found") << QByteArray("text/html")
                              << gatewayData("answers/page.html") << "Not Found (404) - '%URL%'";
    // The 302 has no body and no Location header; the call ends with the status instead of going
    // elsewhere.
    QTest::newRow("redirect is not followed")
        << "verify" << 302 << QByteArray("Found") << QByteArray("text/html") << QByteArray()
        << "Found (302) - '%URL%'";
    // Unlike 500, a 503 is a failure even when its body is a valid answer.
    QTest::newRow("503 with an envelope")
        << "send" << 503 << QByteArray("Service Unavailable") << xml << gatewayData("answers/send-three.xml")
        << "Service Unavailable (503) - '%URL%'";
    // A 500 whose body is not an answer falls back to the status text, while the same body with
    // 200 reports the reader's own error ("envelope without body").
    QTest::newRow("500 with an envelope that is no answer")
        << "verify" << 500 << QByteArray("Internal Server Error") << xml << gatewayData("answers/no-body.xml")
        << "Internal Server Error (500) - '%URL%'";
    // A 500 whose body is an answer with a bad item reports that item, not the status.
    QTest::newRow("500 with a result that is not an integer")
        << "send" << 500 << QByteArray("Internal Server Error") << xml
        << gatewayData("answers/send-not-integer.xml")
        << "Item 2 of the gateway's answer is not a 32-bit integer: 'zero'";
    // Broken XML with 500 gives the status text; with 200 it gives the parser's message ("broken
    // XML" below).
    QTest::newRow("500 with broken XML")
        << "send" << 500 << QByteArray("Internal Server Error") << xml << gatewayData("answers/broken.xml")
        << "Internal Server Error (500) - '%URL%'";
    // A content type other than XML is refused by its type before the body is read, with status
    // 200 or 500 alike.
    QTest::newRow("html page")
        << "send" << 200 << QByteArray("OK") << QByteArray("text/html") << gatewayData("answers/page.html")
        << "The gateway answered with content of type text/html; SOAP expects text/xml";
    // The type is reported as received, capitals kept.
    QTest::newRow("plain text in capitals")
        << "verify" << 200 << QByteArray("OK") << QByteArray("TEXT/PLAIN") << QByteArray("busy")
        << "The gateway answered with content of type TEXT/PLAIN; SOAP expects text/xml";
    QTest::newRow("html page with status 500")
        << "send" << 500 << QByteArray("Internal Server Error") << QByteArray("text/html")
        << gatewayData("answers/page.html")
        << "The gateway answered with content of type text/html; SOAP expects text/xml";
    // The message carries the XML reader's error with its line and column; an empty body stops at
    // column 0.
    QTest::newRow("broken XML") << "send" << 200 << QByteArray("OK") << xml
                                << gatewayData("answers/broken.xml")
                                << "The gateway's answer is not readable XML: Premature end of document. "
                                   "(line 1, column 302)";
    QTest::newRow("empty body") << "verify" << 200 << QByteArray("OK") << xml << QByteArray()
                                << "The gateway's answer is not readable XML: Premature end of document. "
                                   "(line 1, column 0)";
    QTest::newRow("not an envelope") << "verify" << 200 << QByteArray("OK") << xml
                                     << gatewayData("answers/not-envelope.xml")
                                     << "The gateway's answer is not a SOAP envelope (root element html)";
    QTest::newRow("envelope without body")
        << "verify" << 200 << QByteArray("OK") << xml << gatewayData("answers/no-body.xml")
        << "The gateway's answer has no SOAP body";
    QTest::newRow("several elements, none is the result")
        << "verify" << 200 << QByteArray("OK") << xml << gatewayData("answers/verify-no-result-name.xml")
        << "The gateway's answer VerifySMSStatusResponse holds several elements and none of them is the "
           "result";
    QTest::newRow("item that is not an integer")
        << "send" << 200 << QByteArray("OK") << xml << gatewayData("answers/send-not-integer.xml")
        << "Item 2 of the gateway's answer is not a 32-bit integer: 'zero'";
    // 2147483648 is one above the signed 32-bit maximum; items count from 1, so the first item
    // fails here and 'zero' fails as item 2.
    QTest::newRow("item beyond 32 bits")
        << "send" << 200 << QByteArray("OK") << xml
        << gatewayData("answers/send-three.xml").replace("<int>57</int>", "<int>2147483648</int>")
        << "Item 1 of the gateway's answer is not a 32-bit integer: '2147483648'";
  }

  void failures() {
    QFETCH(QString, operation);
    QFETCH(QString, error);
    serveFetchedAnswer();
    try {
      callOperation(operation);
      QFAIL("the call succeeded");
    } catch (const GatewayError &e) {
      // error is this row's own copy, so replace only rewrites %URL% into the server's url for
      // this comparison.
      QCOMPARE(e.text(), error.replace(QLatin1String("%URL%"), server_.url()));
      // The class name has to be GatewayError itself.
      QCOMPARE(e.className(), QStringLiteral("GatewayError"));
    }
  }

  // A client thread reads answer after answer: one that breaks off inside its envelope must
  // not lend its namespace prefixes to the next.
  void answerAfterOneCutShort() {
    // cutShort ends inside Result, after the soap prefix has been declared on both the envelope
    // and R.
    const QByteArray cutShort = "<?xml version=\"1.0\"?><soap:Envelope "
                                "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                                "<R xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><Result><int>1";
    // Renaming the declaration leaves the soap: prefix of send-three unbound.
    const QByteArray undeclared =
        gatewayData("answers/send-three.xml").replace("xmlns:soap=", "xmlns:other=");
    const QString url = QStringLiteral("http://127.0.0.1/sms.asmx");
    // The order matters: cutShort is read first on this thread, then the undeclared body must
    // still fail over its prefix; if the earlier declaration were kept, it would read as valid.
    for (const QByteArray &body : {cutShort, undeclared}) {
      try {
        gateway::readResultItems({200, "OK", "text/xml", body}, url);
        QFAIL("the answer was read");
      } catch (const GatewayError &e) {
        // Only the second body's text is checked; the first must merely fail.
        if (body == undeclared)
          QVERIFY2(e.text().contains(QLatin1String("not declared")), qPrintable(e.text()));
      }
    }
  }

  void noAnswer_data() {
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("error");
    QTest::newRow("gateway keeps silent")
        << true << "The gateway sent nothing for 0.5 s; the call was abandoned - '%URL%'";
    // hangUp closes the connection without any response, which the client reports as an empty
    // reply.
    QTest::newRow("gateway hangs up") << false << "Empty reply from server - '%URL%'";
  }

  // The call ends (with the idle limit shortened to half a second) instead of waiting for ever.
  void noAnswer() {
    QFETCH(bool, silent);
    QFETCH(QString, error);
    // silent and hangUp are set opposite to each other, so each row tests exactly one of them.
    server_.answerWith({200, "OK", "text/xml", {}, silent, !silent});
    GatewayProxy p = proxy();
    // The connect limit is 2 s and the idle limit 0.5 s; the silent row expects the idle limit in
    // its text because the connection itself succeeds.
    p.setTimeouts({std::chrono::milliseconds(2000), std::chrono::milliseconds(500)});
    try {
      p.SendSMS(QStringLiteral("l"), QStringLiteral("p"), QStringLiteral("+7"), QStringLiteral("m"));
      QFAIL("the call succeeded");
    } catch (const GatewayError &e) {
      QCOMPARE(e.text(), error.replace(QLatin1String("%URL%"), server_.url()));
    }
  }

  void connectionNotAccepted() {
    UnansweredPort port;
    const QString url = QStringLiteral("http://127.0.0.1:%1/sms.asmx").arg(port.port());
    GatewayProxy p({url, testNamespace});
    // The expected text names 0.5 s, the connect limit, not the 200 ms idle limit.
    p.setTimeouts({std::chrono::milliseconds(500), std::chrono::milliseconds(200)});
    try {
      p.VerifySMSStatus(1);
      QFAIL("the call succeeded");
    } catch (const GatewayError &e) {
      QCOMPARE(e.text(), QStringLiteral("No connection to the gateway within 0.5 s - '%1'").arg(url));
    }
  }

  void connectionRefused() {
    // The refusal message is compared only by its start and its URL suffix; the port number in
    // between is not fixed.
    const QString url = QStringLiteral("http://127.0.0.1:%1/sms.asmx").arg(closedPort());
    try {
      GatewayProxy({url, testNamespace}).VerifySMSStatus(1);
      QFAIL("the call succeeded");
    } catch (const GatewayError &e) {
      QVERIFY2(e.text().startsWith(QStringLiteral("Failed to connect to 127.0.0.1 port")),
               qPrintable(e.text()));
      QVERIFY2(e.text().endsWith(QStringLiteral(" - '%1'").arg(url)), qPrintable(e.text()));
    }
  }

  // Defaults when setTimeouts is never called: 30 s to connect, 60 s idle.
  void defaultTimeouts() {
    const GatewayProxy p = proxy();
    QCOMPARE(p.timeouts().connect, std::chrono::milliseconds(30000));
    QCOMPARE(p.timeouts().idle, std::chrono::milliseconds(60000));
  }

  // Several threads, each with proxies of its own, get the answers to their own requests.
  void callsFromSeveralThreads() {
    // The responder runs on the server's connection threads and keeps no state; each answer is
    // built from its request alone.
    server_.setResponder([](const ReceivedRequest &request) {
      // The phone number "thread-call" comes back as the first two items.
      const qsizetype start = request.body.indexOf("<PhoneNumber>") + 13;
      const QList<QByteArray> ids =
          request.body.mid(start, request.body.indexOf('<', start) - start).split('-');
      // Replaces send-three's items 57, 0, 2 with t, c, 1.
      const QByteArray items = "<int>" + ids.value(0) + "</int><int>" + ids.value(1) + "</int><int>1</int>";
      return CannedAnswer{
          200,
          "OK",
          "text/xml",
          gatewayData("answers/send-three.xml").replace("<int>57</int><int>0</int><int>2</int>", items),
          false,
          false};
    });
    const QString url = server_.url();
    constexpr int threads = 4;
    constexpr int calls = 25;
    // One list per thread, so the threads never write to a shared list; they are read only after
    // every join.
    std::vector<QStringList> mismatches(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
      workers.emplace_back([&, t] {
        for (int c = 0; c < calls; ++c) {
          try {
            const ArrayOfInt items =
                CreateGatewayProxy(false, url)
                    ->SendSMS(QStringLiteral("l"), QStringLiteral("p"), QStringLiteral("%1-%2").arg(t).arg(c),
                              QStringLiteral("m"));
            // A mismatch means the call got back an answer built for another request.
            if (items != ArrayOfInt{t, c, 1})
              mismatches[t].append(QStringLiteral("%1-%2").arg(t).arg(c));
          } catch (const GatewayError &e) {
            mismatches[t].append(e.text());
          }
        }
      });
    for (std::thread &worker : workers)
      worker.join();
    for (const QStringList &m : mismatches)
      QVERIFY2(m.isEmpty(), qPrintable(m.join(", ")));
  }
};

QTEST_GUILESS_MAIN(TestGatewayAnswers)
#include "test_gateway_answers.moc"
