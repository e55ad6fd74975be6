// Many gateway calls in the air at once from one thread: they really overlap, each answer lands
// on its own tag, failures read as a lone call reads them, the idle limit, waking, stopping,
// connection reuse, and the same request bytes either way.
#include "GatewayTestFiles.h"
#include "LocalGateway.h"
#include "RefusingPort.h"

#include "gateway/HttpMulti.h"
#include "gateway/Sms.h"

#include <QRegularExpression>
#include <QtTest>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>

using gateway::HttpMulti;
using gateway::HttpResult;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

const QString testNamespace = QStringLiteral("http://sms.test/ns");
// Only against a test gone wrong: nothing here should come near it.
constexpr std::chrono::seconds safetyNet{60};
// Transfers that must not end by a limit of their own while a test looks at them.
const gateway::HttpTimeouts patient{milliseconds(60000), milliseconds(600000)};

// Server threads let a request's answer go only when the test says so, or when as many
// requests as expected have arrived; the arrival of the expected count can wake a collect().
class AnswerGate {
public:
  explicit AnswerGate(int expected, bool openWhenAllArrived, std::function<void()> onAllArrived = {})
      : expected_(expected), openWhenAllArrived_(openWhenAllArrived), onAllArrived_(std::move(onAllArrived)) {
  }

  // False when the request was held past the safety net.
  bool pass(const QByteArray &key) {
    std::unique_lock lock(mutex_);
    if (++arrived_ == expected_) {
      if (openWhenAllArrived_) {
        open_ = true;
        openedAt_ = Clock::now();
      }
      if (onAllArrived_)
        onAllArrived_();
      changed_.notify_all();
    }
    return changed_.wait_for(lock, safetyNet, [&] { return open_ || released_.count(key) > 0; });
  }
  void release(const QByteArray &key) {
    std::lock_guard lock(mutex_);
    released_.insert(key);
    changed_.notify_all();
  }
  int arrived() const {
    std::lock_guard lock(mutex_);
    return arrived_;
  }
  bool allArrived() const { return arrived() >= expected_; }
  Clock::time_point openedAt() const {
    std::lock_guard lock(mutex_);
    return openedAt_;
  }

private:
  const int expected_;
  const bool openWhenAllArrived_;
  const std::function<void()> onAllArrived_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
  bool open_ = false;
  Clock::time_point openedAt_{};
  std::set<QByteArray> released_;
};

QByteArray phoneOf(const ReceivedRequest &request) {
  return LocalGateway::argumentOf(request, "PhoneNumber");
}

// An accepted answer naming the phone number it answers as the gateway's message number.
CannedAnswer acceptedFor(const ReceivedRequest &request) {
  return LocalGateway::soapAnswer(QStringLiteral("SendSMS"), {QString::fromLatin1(phoneOf(request)),
                                                              QStringLiteral("0"), QStringLiteral("1")});
}

// What a call came to, comparable between the two ways of making it: its items, or the kind and
// text of its failure. libcurl names the milliseconds a refused connection took; they differ.
QString outcomeOf(const std::function<ArrayOfInt()> &call) {
  try {
    QStringList items;
    for (qint32 item : call())
      items.append(QString::number(item));
    return QStringLiteral("items ") + items.join(QLatin1Char(','));
  } catch (const GatewayError &e) {
    static const QRegularExpression elapsed(QStringLiteral(" after \\d+ ms"));
    return e.className() + QStringLiteral(": ") + QString(e.text()).replace(elapsed, QString());
  }
}

QString outcomeOf(GatewayProxy &proxy, const HttpResult &result, const PreparedCall &call) {
  return outcomeOf([&] {
    if (result.failure)
      std::rethrow_exception(result.failure);
    return proxy.readSendSMS(result.reply, call);
  });
}

QString failureOf(const HttpResult &result) {
  try {
    if (result.failure)
      std::rethrow_exception(result.failure);
    return QStringLiteral("no failure, status %1").arg(result.reply.status);
  } catch (const GatewayError &e) {
    return e.className() + QStringLiteral(": ") + e.text();
  }
}

// Collects until nothing is in flight; the results by tag.
std::map<quint64, HttpResult> collectAll(HttpMulti &multi) {
  std::map<quint64, HttpResult> results;
  const Clock::time_point deadline = Clock::now() + safetyNet;
  while (multi.inFlight() > 0 && Clock::now() < deadline)
    for (HttpResult &result : multi.collect(milliseconds(1000)))
      results.emplace(result.tag, std::move(result));
  return results;
}

// Drives the transfers until the condition holds; something must wake collect() when it does.
bool driveUntil(HttpMulti &multi, const std::function<bool()> &condition) {
  const Clock::time_point deadline = Clock::now() + safetyNet;
  while (!condition() && Clock::now() < deadline) {
    if (!multi.collect(std::chrono::duration_cast<milliseconds>(deadline - Clock::now())).empty())
      return false; // something ended on the way
  }
  return condition();
}

} // namespace

class TestGatewayMulti : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<GatewayProxy> proxyFor(const QString &url) {
    return std::make_unique<GatewayProxy>(gateway::GatewayTarget(url, testNamespace));
  }

  static PreparedCall prepared(GatewayProxy &proxy, const QString &phone,
                               const QString &message = QStringLiteral("m")) {
    return proxy.prepareSendSMS(QStringLiteral("l"), QStringLiteral("p"), phone, message);
  }

private slots:
  void initTestCase() { keepTrafficLocal(); }

  void requestsOverlap_data() {
    QTest::addColumn<int>("parallel");
    QTest::newRow("8") << 8;
    QTest::newRow("256, the most the dispatch keeps in the air") << 256;
  }

  // No answer leaves the server before every request has arrived, so a client that waited for
  // one answer before sending the next request would stall the gate.
  void requestsOverlap() {
    QFETCH(int, parallel);
    AnswerGate gate(parallel, true);
    LocalGateway server;
    server.setResponder([&gate](const ReceivedRequest &request) {
      if (!gate.pass(phoneOf(request)))
        return LocalGateway::soapFault(QStringLiteral("held past the safety net"));
      return acceptedFor(request);
    });
    auto proxy = proxyFor(server.url());
    const Clock::time_point start = Clock::now();
    HttpMulti multi;
    std::vector<PreparedCall> calls;
    for (int i = 0; i < parallel; ++i) {
      calls.push_back(prepared(*proxy, QString::number(i)));
      multi.post(quint64(i), calls.back().url, *calls.back().headers, calls.back().body, patient);
    }
    QCOMPARE(multi.inFlight(), parallel);
    const std::map<quint64, HttpResult> results = collectAll(multi);
    QCOMPARE(int(results.size()), parallel);
    for (const auto &[tag, result] : results)
      QCOMPARE(outcomeOf(*proxy, result, calls[tag]), QStringLiteral("items %1,0,1").arg(tag));
    QCOMPARE(multi.inFlight(), 0);
    // The server's own clock: every request in before the first answer went out.
    const QList<ReceivedRequest> received = server.requests();
    QCOMPARE(received.size(), parallel);
    for (const ReceivedRequest &request : received)
      QVERIFY(request.received >= start && request.received <= gate.openedAt());
  }

  // The server answers the last request first and so on back; each answer arrives alone, on
  // the tag of the request it answers.
  void answersOutOfOrderLandOnTheirTags() {
    constexpr int parallel = 6;
    HttpMulti multi;
    AnswerGate gate(parallel, false, [&multi] { multi.wake(); });
    LocalGateway server;
    server.setResponder([&gate](const ReceivedRequest &request) {
      if (!gate.pass(phoneOf(request)))
        return LocalGateway::soapFault(QStringLiteral("held past the safety net"));
      return acceptedFor(request);
    });
    auto proxy = proxyFor(server.url());
    std::vector<PreparedCall> calls;
    for (int i = 0; i < parallel; ++i) {
      calls.push_back(prepared(*proxy, QString::number(100 + i)));
      multi.post(quint64(i), calls.back().url, *calls.back().headers, calls.back().body, patient);
    }
    QVERIFY(driveUntil(multi, [&gate] { return gate.allArrived(); }));
    for (int i = parallel - 1; i >= 0; --i) {
      gate.release(QByteArray::number(100 + i));
      std::vector<HttpResult> results;
      const Clock::time_point deadline = Clock::now() + safetyNet;
      while (results.empty() && Clock::now() < deadline)
        results = multi.collect(milliseconds(1000));
      QCOMPARE(results.size(), size_t(1));
      QCOMPARE(results[0].tag, quint64(i));
      QCOMPARE(outcomeOf(*proxy, results[0], calls[i]), QStringLiteral("items %1,0,1").arg(100 + i));
    }
    QCOMPARE(multi.inFlight(), 0);
  }

  // Every kind of answer and failure at once, each read as the same call made alone reads it.
  void mixedOutcomesReadAsALoneCallReadsThem() {
    struct Case {
      QString phone;
      CannedAnswer answer;
      QString kind; // what the outcome must start with
    };
    CannedAnswer unavailable{503, "Service Unavailable", "text/html", gatewayData("answers/page.html")};
    CannedAnswer hangUp;
    hangUp.hangUp = true;
    const std::vector<Case> cases = {
        {QStringLiteral("accepted"), LocalGateway::soapAnswer("SendSMS", {"57", "0", "2"}), "items 57,0,2"},
        {QStringLiteral("fault"), LocalGateway::soapFault(QStringLiteral("Неверный логин или пароль")),
         "GatewayError: Неверный логин или пароль"},
        {QStringLiteral("unavailable"), unavailable, "GatewayError: Service Unavailable (503)"},
        {QStringLiteral("not-integer"),
         {200, "OK", "text/xml", gatewayData("answers/send-not-integer.xml")},
         "GatewayError: Item 2"},
        {QStringLiteral("hang-up"), hangUp, "GatewayNoAnswer: Empty reply from server"},
        {QStringLiteral("refused"), {}, "GatewayUnreachable: Failed to connect to 127.0.0.1 port"},
        {QStringLiteral("accepted-too"), LocalGateway::soapAnswer("SendSMS", {"58", "0", "1"}),
         "items 58,0,1"},
    };
    LocalGateway server;
    RefusingPort refusing;
    server.setResponder([&cases](const ReceivedRequest &request) {
      for (const Case &c : cases)
        if (c.phone.toLatin1() == phoneOf(request))
          return c.answer;
      return CannedAnswer{};
    });
    auto proxy = proxyFor(server.url());
    auto refusingProxy = proxyFor(refusing.url());
    auto proxyOf = [&](const Case &c) -> GatewayProxy & {
      return c.phone == QLatin1String("refused") ? *refusingProxy : *proxy;
    };

    HttpMulti multi;
    std::vector<PreparedCall> calls;
    for (const Case &c : cases) {
      calls.push_back(prepared(proxyOf(c), c.phone));
      multi.post(calls.size() - 1, calls.back().url, *calls.back().headers, calls.back().body, patient);
    }
    const std::map<quint64, HttpResult> results = collectAll(multi);
    QCOMPARE(results.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case &c = cases[i];
      const QString parallel = outcomeOf(proxyOf(c), results.at(i), calls[i]);
      const QString alone = outcomeOf([&] {
        return proxyOf(c).SendSMS(QStringLiteral("l"), QStringLiteral("p"), c.phone, QStringLiteral("m"));
      });
      QCOMPARE(parallel, alone);
      QVERIFY2(parallel.startsWith(c.kind), qPrintable(parallel));
    }
  }

  // A gateway that takes the requests and says nothing: each transfer ends on its idle limit
  // instead of waiting for ever, as a call that may have reached the gateway.
  void idleLimitEndsSilentTransfers() {
    LocalGateway server;
    server.answerWith({200, "OK", "text/xml", {}, true});
    auto proxy = proxyFor(server.url());
    HttpMulti multi;
    const PreparedCall call = prepared(*proxy, QStringLiteral("1"));
    for (quint64 tag = 0; tag < 3; ++tag)
      multi.post(tag, call.url, *call.headers, call.body, {milliseconds(5000), milliseconds(300)});
    const std::map<quint64, HttpResult> results = collectAll(multi);
    QCOMPARE(results.size(), size_t(3));
    for (const auto &[tag, result] : results)
      QCOMPARE(
          failureOf(result),
          QStringLiteral("GatewayNoAnswer: The gateway sent nothing for 0.3 s; the call was abandoned - '%1'")
              .arg(server.url()));
  }

  // wake() from another thread (here the server's, once the request is in) ends a collect()
  // that would wait long, even for ever, whether it comes while the collect() waits or before
  // it starts; the transfer stays in flight.
  void wakeEndsAWaitingCollect() {
    HttpMulti multi;
    AnswerGate gate(1, false, [&multi] { multi.wake(); });
    LocalGateway server;
    server.setResponder([&gate](const ReceivedRequest &request) {
      gate.pass(phoneOf(request)); // held until the test lets it go
      CannedAnswer silent;
      silent.silent = true;
      return silent;
    });
    auto proxy = proxyFor(server.url());
    const PreparedCall call = prepared(*proxy, QStringLiteral("1"));
    multi.post(7, call.url, *call.headers, call.body, patient);

    const auto longWait = std::chrono::duration_cast<milliseconds>(2 * safetyNet);
    Clock::time_point started = Clock::now();
    QVERIFY(multi.collect(longWait).empty());
    QVERIFY(Clock::now() - started < safetyNet);
    QVERIFY(gate.allArrived());
    gate.release("1");

    multi.wake();
    started = Clock::now();
    QVERIFY(multi.collect(milliseconds::max()).empty());
    QVERIFY(Clock::now() - started < safetyNet);
    QCOMPARE(multi.inFlight(), 1);
    QCOMPARE(multi.abortAll(), std::vector<quint64>{7});
  }

  // Stopping against a gateway that never answers: every tag comes back at once, in the order
  // posted, nothing stays in flight, and the same object serves the next posts.
  void abortAllReturnsEveryTag() {
    constexpr int parallel = 5;
    HttpMulti multi;
    AnswerGate gate(parallel, true, [&multi] { multi.wake(); });
    LocalGateway server;
    server.setResponder([&gate](const ReceivedRequest &request) {
      if (LocalGateway::argumentOf(request, "Message") == "after")
        return acceptedFor(request);
      gate.pass(phoneOf(request));
      CannedAnswer silent;
      silent.silent = true;
      return silent;
    });
    auto proxy = proxyFor(server.url());
    const PreparedCall call = prepared(*proxy, QStringLiteral("1"));
    const std::vector<quint64> tags = {40, 12, 33, 5, 99};
    for (quint64 tag : tags)
      multi.post(tag, call.url, *call.headers, call.body, patient);
    QVERIFY(driveUntil(multi, [&gate] { return gate.allArrived(); }));

    QCOMPARE(multi.abortAll(), tags);
    QCOMPARE(multi.inFlight(), 0);
    QVERIFY(multi.collect(milliseconds(0)).empty());
    QVERIFY(multi.abortAll().empty());

    const PreparedCall after = prepared(*proxy, QStringLiteral("2"), QStringLiteral("after"));
    multi.post(1, after.url, *after.headers, after.body, patient);
    const std::map<quint64, HttpResult> results = collectAll(multi);
    QCOMPARE(outcomeOf(*proxy, results.at(1), after), QStringLiteral("items 2,0,1"));
  }

  void connectionsAreReused_data() {
    QTest::addColumn<int>("parallel");
    QTest::newRow("4") << 4;
    QTest::newRow("256") << 256;
  }

  // Round after round of parallel calls travels on the connections of the first round.
  void connectionsAreReused() {
    QFETCH(int, parallel);
    AnswerGate gate(parallel, true); // the first round opens every connection it needs
    LocalGateway server;
    server.setKeepRequests(false);
    server.setResponder([&gate](const ReceivedRequest &request) {
      gate.pass(phoneOf(request));
      return acceptedFor(request);
    });
    auto proxy = proxyFor(server.url());
    const PreparedCall call = prepared(*proxy, QStringLiteral("3"));
    HttpMulti multi;
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < parallel; ++i)
        multi.post(quint64(i), call.url, *call.headers, call.body, patient);
      const std::map<quint64, HttpResult> results = collectAll(multi);
      QCOMPARE(int(results.size()), parallel);
      for (const auto &[tag, result] : results)
        QCOMPARE(outcomeOf(*proxy, result, call), QStringLiteral("items 3,0,1"));
      QCOMPARE(server.connectionCount(), parallel);
    }
  }

  void sameBytesEitherWay_data() {
    QTest::addColumn<QString>("message");
    QTest::newRow("Cyrillic with markup") << QStringLiteral("Привет, мир!\r\nЦена < 5 & > 3");
    // libcurl would ask "Expect: 100-continue" by itself for a body this long.
    QTest::newRow("beyond a megabyte") << QString(600000, QChar(0x044f));
  }

  void sameBytesEitherWay() {
    QFETCH(QString, message);
    LocalGateway server;
    server.setResponder(acceptedFor);
    auto proxy = proxyFor(server.url());
    const PreparedCall call = prepared(*proxy, QStringLiteral("+79161234567"), message);
    gateway::httpPost(call.url, *call.headers, call.body, proxy->timeouts());
    HttpMulti multi;
    for (quint64 tag = 0; tag < 3; ++tag)
      multi.post(tag, call.url, *call.headers, call.body, proxy->timeouts());
    QCOMPARE(collectAll(multi).size(), size_t(3));
    const QList<ReceivedRequest> received = server.requests();
    QCOMPARE(received.size(), 4);
    for (const ReceivedRequest &request : received.mid(1))
      QVERIFY(request.raw == received[0].raw);
  }

  // An address libcurl refuses is reported by post() with the text a lone call gives, and
  // leaves nothing behind: the next post goes through.
  void refusedOptionIsReported() {
    LocalGateway server;
    server.setResponder(acceptedFor);
    auto proxy = proxyFor(server.url());
    const PreparedCall call = prepared(*proxy, QStringLiteral("4"));
    const QByteArray tooLong = call.url + "?" + QByteArray(9000000, 'x');
    HttpMulti multi;
    QString parallel;
    try {
      multi.post(1, tooLong, *call.headers, call.body, patient);
    } catch (const GatewayError &e) {
      parallel = e.text();
    }
    QCOMPARE(parallel,
             QStringLiteral("The network library refused an option: A libcurl function was given a bad "
                            "argument"));
    QCOMPARE(multi.inFlight(), 0);
    QCOMPARE(outcomeOf([&] {
               return proxy->readSendSMS(gateway::httpPost(tooLong, *call.headers, call.body, patient), call);
             }),
             QStringLiteral("GatewayError: ") + parallel);
    multi.post(2, call.url, *call.headers, call.body, patient);
    QCOMPARE(outcomeOf(*proxy, collectAll(multi).at(2), call), QStringLiteral("items 4,0,1"));
    QCOMPARE(server.requests().size(), 1);
  }

  void halvesGiveWhatSendSMSGives_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<CannedAnswer>("answer");
    QTest::addColumn<bool>("badAddress");
    QTest::addColumn<bool>("sent");
    const CannedAnswer accepted = LocalGateway::soapAnswer("SendSMS", {"57", "0", "2"});
    QTest::newRow("accepted") << QStringLiteral("Привет") << accepted << false << true;
    QTest::newRow("fault") << QStringLiteral("m") << LocalGateway::soapFault(QStringLiteral("Нет денег"))
                           << false << true;
    QTest::newRow("error status") << QStringLiteral("m")
                                  << CannedAnswer{404, "Not Found", "text/html",
                                                  gatewayData("answers/page.html")}
                                  << false << true;
    QTest::newRow("broken XML") << QStringLiteral("m")
                                << CannedAnswer{200, "OK", "text/xml", gatewayData("answers/broken.xml")}
                                << false << true;
    QTest::newRow("text XML cannot carry") << QStringLiteral("a\x01") << accepted << false << false;
    QTest::newRow("address not http") << QStringLiteral("m") << accepted << true << false;
  }

  // The two halves make the same request and read the answer as SendSMS does; what SendSMS
  // refuses, prepareSendSMS refuses before anything is sent.
  void halvesGiveWhatSendSMSGives() {
    QFETCH(QString, message);
    QFETCH(CannedAnswer, answer);
    QFETCH(bool, badAddress);
    QFETCH(bool, sent);
    LocalGateway server;
    server.answerWith(answer);
    auto proxy = proxyFor(badAddress ? QStringLiteral("ftp://127.0.0.1:%1/sms.asmx").arg(server.port())
                                     : server.url());
    const QString whole = outcomeOf([&] {
      return proxy->SendSMS(QStringLiteral("l"), QStringLiteral("p"), QStringLiteral("1"), message);
    });
    const QString halves = outcomeOf([&] {
      const PreparedCall call = prepared(*proxy, QStringLiteral("1"), message);
      return proxy->readSendSMS(gateway::httpPost(call.url, *call.headers, call.body, proxy->timeouts()),
                                call);
    });
    QCOMPARE(halves, whole);
    const QList<ReceivedRequest> received = server.requests();
    QCOMPARE(received.size(), sent ? 2 : 0);
    if (sent)
      QVERIFY(received[0].raw == received[1].raw);
  }
};

QTEST_GUILESS_MAIN(TestGatewayMulti)
#include "test_gateway_multi.moc"
