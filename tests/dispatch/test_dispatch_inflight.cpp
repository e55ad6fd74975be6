// Many messages in the air at once: outcomes that come back out of order land on their own
// recipients, the rate cap holds over any second, what a line shows is already committed, a
// stop drops what is in the air as unknown (the gateway and the modem), and a gateway lost
// in the middle leaves the rest for continuing. Against a fresh database, the local gateway
// and the simulated modem.
#include "DispatchFixture.h"
#include "GatewayRunCase.h"
#include "GsmTestSetup.h"
#include "JournalReads.h"
#include "LocalGateway.h"
#include "ModemSimulator.h"
#include "RefusingPort.h"

#include "dispatch/DispatchRun.h"
#include "dispatch/journal/JournalQuery.h"

#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <thread>

using namespace dispatch_test;
using journal::ItemState;
using journal::UnknownChoice;

namespace {

constexpr int Waiting = int(ItemState::Waiting), InFlight = int(ItemState::InFlight),
              Accepted = int(ItemState::Accepted), Refused = int(ItemState::Refused),
              Unknown = int(ItemState::Unknown);

int contactOf(const ReceivedRequest &r) {
  return DispatchDatabase::idOfPhone(element(r.body, "PhoneNumber"));
}

// The gateway's message number for a contact: its own, so a mix-up shows.
int messageNumberOf(int contact) {
  return 500000 + contact;
}

CannedAnswer acceptByPhone(const ReceivedRequest &r) {
  return accepted({messageNumberOf(contactOf(r)), 0, 1});
}

// The contact a result line names, by its phone.
int contactOfLine(const QString &line) {
  static const QRegularExpression phone(QStringLiteral(u"Номер телефона: (\\d+)"));
  const QRegularExpressionMatch m = phone.match(line);
  return m.hasMatch() ? DispatchDatabase::idOfPhone(m.captured(1)) : -1;
}

// Requests counted as the gateway receives them, for a test that waits for a number of them.
class Arrivals {
public:
  void note() {
    std::lock_guard lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  // False when 10 s passed first (a hang guard only).
  bool waitFor(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return count_ >= count; });
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

// perform() on a thread of its own while the test stops it from the test's thread.
class RunInBackground {
public:
  explicit RunInBackground(DispatchRun &run)
      : run_(run), done_(std::async(std::launch::async, [&run] { run.perform(); })) {}
  // A test that failed before its stop still stops the run before the fixture goes.
  ~RunInBackground() {
    if (!done_.valid())
      return;
    run_.requestStop();
    waitOrGiveUp();
  }
  // Rethrows what perform() threw.
  void finish() {
    waitOrGiveUp();
    done_.get();
  }

private:
  // The run still holds the fixture the test would tear down: a hang ends the suite.
  void waitOrGiveUp() {
    if (done_.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
      qFatal("perform() had not returned 10 s after the stop");
  }

  DispatchRun &run_;
  std::future<void> done_;
};

} // namespace

class TestDispatchInflight : public QObject, GatewayRunCase {
  Q_OBJECT

  std::unique_ptr<PrivatePortMap> ports_;

  void addContacts(int count) {
    data_->addGroup(1);
    data_->addContacts(1, 1, count);
  }
  QList<int> requestedContacts() const {
    QList<int> ids;
    for (const ReceivedRequest &r : gateway_->requests())
      ids << contactOf(r);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  QList<int> withState(int state) {
    QList<int> ids;
    const QMap<int, int> states = itemStates(data_->db, run_->lastRun());
    for (auto it = states.cbegin(); it != states.cend(); ++it)
      if (it.value() == state)
        ids << it.key();
    return ids;
  }
  static QList<int> range(int first, int last) {
    QList<int> ids;
    for (int id = first; id <= last; ++id)
      ids << id;
    return ids;
  }
  void continueRun(qint32 run, UnknownChoice choice) {
    run_->setRequest({RunRequest::Kind::Continue, run, choice});
    run_->perform();
  }

private slots:
  void initTestCase() { keepTrafficLocal(); }

  void init() {
    makeParts();
    gateway_->setResponder(acceptByPhone);
    window_->inputs.scope = groupScope(1);
    ports_ = std::make_unique<PrivatePortMap>();
    run_ = std::make_unique<DispatchRun>(data_->db, *window_);
  }

  void cleanup() {
    dropParts();
    ports_.reset();
  }

  // Later recipients of each batch are answered first: every outcome still lands on the
  // recipient whose request it answers, and each line names its own recipient.
  void outOfOrderAnswersLandOnTheirRecipients() {
    addContacts(100);
    data_->setLimits(16);
    gateway_->setResponder([](const ReceivedRequest &r) {
      std::this_thread::sleep_for(std::chrono::milliseconds((16 - contactOf(r) % 16) * 8));
      return acceptByPhone(r);
    });
    run_->perform();

    const QStringList lines = window_->lines();
    QCOMPARE(lines.size(), 100);
    static const QRegularExpression text(QStringLiteral("\"Hi Name(\\d+)\""));
    QList<int> shown;
    for (const QString &line : lines) {
      const int contact = contactOfLine(line);
      QCOMPARE(text.match(line).captured(1).toInt(), contact);
      shown << contact;
    }
    QList<int> sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    QVERIFY2(shown != sorted, "the answers came in order: nothing was mixed up to find");
    QCOMPARE(sorted, range(1, 100));

    for (int contact = 1; contact <= 100; ++contact) {
      const Status row = data_->status(contact);
      QCOMPARE(row[0], QVariant(1));
      QCOMPARE(row[5], QVariant(messageNumberOf(contact)));
    }
    const QList<JournalItem> items = JournalQuery(data_->db).items(run_->lastRun());
    QCOMPARE(items.size(), 100);
    for (const JournalItem &item : items) {
      QCOMPARE(item.state, ItemState::Accepted);
      QCOMPARE(item.phone, DispatchDatabase::phoneOf(item.contactId));
      QCOMPARE(item.messageId, QVariant(messageNumberOf(item.contactId)));
    }
    const RunCounts counts = window_->counts();
    QCOMPARE((QList<int>{counts.accepted, counts.refused, counts.waiting, counts.inFlight}),
             (QList<int>{100, 0, 0, 0}));
  }

  // 20 a second with room for 64 in the air: no second at the gateway holds more than 20.
  void rateCapHoldsOverAnySecond() {
    constexpr int cap = 20;
    addContacts(200);
    run_->setLimits(SendingLimits{64, cap});
    run_->perform();

    QCOMPARE(window_->counts().accepted, 200);
    QList<std::chrono::steady_clock::time_point> times;
    for (const ReceivedRequest &r : gateway_->requests())
      times << r.received;
    QCOMPARE(times.size(), 200);
    std::sort(times.begin(), times.end());
    for (qsizetype i = 0; i + cap < times.size(); ++i) {
      const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(times[i + cap] - times[i]);
      QVERIFY2(
          span >= std::chrono::seconds(1),
          qPrintable(QStringLiteral("requests %1..%2 within %3 ms").arg(i).arg(i + cap).arg(span.count())));
    }
  }

  // A stop while 64 requests wait at a gateway that never answers: they are unknown, never
  // refused, their rows as the reset left them; the rest wait. Continued with the unknown
  // ones sent again, every recipient gets exactly one request.
  void stopWithManyInTheAir() {
    addContacts(100);
    data_->setLimits(64);
    Arrivals arrivals;
    gateway_->setResponder([&](const ReceivedRequest &) {
      arrivals.note();
      return CannedAnswer{200, "OK", "text/xml", {}, true};
    });
    {
      RunInBackground running(*run_);
      QVERIFY(arrivals.waitFor(64));
      run_->requestStop();
      running.finish();
    }
    const qint32 id = run_->lastRun();
    QCOMPARE(runState(data_->db, id), int(journal::RunState::Stopped));
    QVERIFY(window_->end()->stopRequested);
    const QList<int> inTheAir = requestedContacts();
    QCOMPARE(inTheAir.size(), 64);
    QCOMPARE(withState(Unknown), inTheAir);
    QCOMPARE(withState(Refused), QList<int>());
    QCOMPARE(withState(Waiting).size(), 36);
    QVERIFY(window_->lines().isEmpty());
    const RunCounts counts = window_->counts();
    QCOMPARE((QList<int>{counts.accepted, counts.refused, counts.waiting, counts.inFlight}),
             (QList<int>{0, 0, 36, 0}));
    const Status asReset = data_->status(withState(Waiting).first());
    QCOMPARE(asReset[0], QVariant(2));
    QCOMPARE(asReset[4], QVariant(0));
    for (int contact : inTheAir)
      QCOMPARE(data_->status(contact), asReset);

    gateway_->setResponder(acceptByPhone);
    gateway_->clearRequests();
    continueRun(id, UnknownChoice::SendAgain);
    QCOMPARE(requestedContacts(), range(1, 100));
    QCOMPARE(runState(data_->db, id), int(journal::RunState::Finished));
    QCOMPARE(withState(Accepted).size(), 100);
  }

  // A stop ends the modem's wait at once. The recipient in hand is unknown once its PDU was
  // written, else it still waits; nobody is refused.
  void stopWhileTheModemWaits_data() {
    QTest::addColumn<QString>("silentAt");
    QTest::addColumn<int>("pdus");
    QTest::addColumn<int>("inHand"); // its journal state
    QTest::newRow("before the command") << QStringLiteral("handover") << 0 << Waiting;
    QTest::newRow("no prompt") << QStringLiteral("prompt") << 0 << Waiting;
    QTest::newRow("PDU never answered") << QStringLiteral("pdu") << 1 << Unknown;
  }
  void stopWhileTheModemWaits() {
    QFETCH(QString, silentAt);
    QFETCH(int, pdus);
    QFETCH(int, inHand);
    ModemSimulator modem;
    ports_->map(2, modem.devicePath());
    if (silentAt == QLatin1String("prompt"))
      modem.refusePrompt({});
    else if (silentAt == QLatin1String("pdu"))
      modem.refusePdu(0, {});
    addContacts(3);
    window_->inputs = runInputs(data_->db, QStringLiteral("Hi"), dispatch_channel::Modem, 2);
    window_->inputs.scope = groupScope(1);
    std::thread stopper;
    bool reached = true;
    // The link is open once the first message is handed over: its commands are on record.
    bool handedOver = false;
    window_->onRecipientRead = [&] {
      if (std::exchange(handedOver, true))
        return;
      if (silentAt == QLatin1String("handover")) {
        run_->requestStop();
        return;
      }
      const int opened = int(modem.commands().size());
      stopper = std::thread([&, opened] {
        reached = modem.waitForReceived(opened + 1, pdus);
        run_->requestStop();
      });
    };
    {
      RunInBackground running(*run_);
      running.finish();
    }
    if (stopper.joinable())
      stopper.join();
    QVERIFY(reached);
    QVERIFY(modem.catchUp());
    QCOMPARE(int(modem.messages().size()), pdus);
    QCOMPARE(runState(data_->db, run_->lastRun()), int(journal::RunState::Stopped));
    QVERIFY(window_->end()->stopRequested);
    QCOMPARE(itemStates(data_->db, run_->lastRun()),
             (QMap<int, int>{{1, inHand}, {2, Waiting}, {3, Waiting}}));
    const Status first = data_->status(1);
    QCOMPARE(first[0], QVariant(2));
    QCOMPARE(first[4], QVariant(0));
    QVERIFY(window_->lines().isEmpty());
  }

  // Every line shown is committed, as another connection reads it the moment the line
  // shows; and at every commit no more than the limit are in flight.
  void linesShowCommittedOutcomes() {
    constexpr int limit = 16;
    addContacts(60);
    data_->setLimits(limit);
    gateway_->setResponder([](const ReceivedRequest &r) {
      const int contact = contactOf(r);
      std::this_thread::sleep_for(std::chrono::milliseconds(contact % 5 * 10));
      return contact % 7 == 0 ? fault("busy") : acceptByPhone(r);
    });
    Attachment other;
    other.open(data_->database.path());
    QStringList wrong;
    int peak = 0;
    window_->onLine = [&](int index) {
      const int contact = contactOfLine(window_->lines().at(index));
      const bool refused = contact % 7 == 0;
      const QVariant state = itemState(other, run_->lastRun(), contact);
      Transaction read(other, Transaction::Ending::Commit, Transaction::Access::ReadOnly);
      Query q(read, QStringLiteral("SELECT SEND, FERROR, IDMESSAGE FROM CONTACTS WHERE ID = :ID"));
      q.setParam(QStringLiteral("ID"), contact);
      q.execute();
      QVariantList row;
      for (const QVariant &v : q.row())
        row << (v.isNull() ? QVariant() : v);
      const QVariantList expected =
          refused ? QVariantList{2, 1000, QVariant()} : QVariantList{1, 0, messageNumberOf(contact)};
      if (state != (refused ? Refused : Accepted) || row != expected)
        wrong << QStringLiteral("contact %1: state %2, row %3 %4 %5")
                     .arg(contact)
                     .arg(state.toInt())
                     .arg(row[0].toString(), row[1].toString(), row[2].toString());
    };
    window_->onDone = [&](const RunCounts &counts) {
      const QMap<int, int> states = itemStates(other, run_->lastRun());
      const int inFlight = int(std::count(states.cbegin(), states.cend(), InFlight));
      peak = std::max(peak, inFlight);
      if (inFlight > limit || counts.inFlight > limit)
        wrong << QStringLiteral("%1 in flight in the journal, %2 counted").arg(inFlight).arg(counts.inFlight);
    };
    run_->perform();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    QCOMPARE(window_->lines().size(), 60);
    QVERIFY2(peak > 1, "never more than one in the air: the window was not used");
  }

  // Two answered while the other two hang at the gateway: the two lines show without
  // waiting for another commit.
  void linesShowWhileOthersHang() {
    addContacts(4);
    data_->setLimits(16);
    gateway_->setResponder([](const ReceivedRequest &r) {
      if (r.body.contains("<PhoneNumber>" + DispatchDatabase::phoneOf(3).toUtf8()) ||
          r.body.contains("<PhoneNumber>" + DispatchDatabase::phoneOf(4).toUtf8()))
        return CannedAnswer{200, "OK", "text/xml", {}, true}; // never answers
      return acceptByPhone(r);
    });
    Arrivals shown;
    window_->onLine = [&](int) { shown.note(); };
    RunInBackground running(*run_);
    QVERIFY(shown.waitFor(2));
    run_->requestStop();
    running.finish();
    QCOMPARE(window_->lines().size(), 2);
  }

  // The gateway goes away in the middle: the requests under way still come back, the later
  // ones find nobody listening and were never sent; they wait, nobody is refused for it, and
  // continuing, with a gateway back at the address of the settings, sends exactly those.
  void gatewayLostInTheMiddle() {
    addContacts(80);
    data_->setLimits(16);
    Arrivals arrivals;
    std::promise<void> stopped;
    const std::shared_future<void> gone = stopped.get_future().share();
    gateway_->setResponder([&arrivals, gone](const ReceivedRequest &r) {
      arrivals.note();
      gone.wait_for(std::chrono::seconds(10)); // a hang guard only
      return acceptByPhone(r);
    });
    {
      RunInBackground running(*run_);
      // Sixteen in the air, each on a connection of its own: none is left half made.
      QVERIFY(arrivals.waitFor(16));
      gateway_->stopAccepting();
      stopped.set_value();
      running.finish();
    }
    const qint32 id = run_->lastRun();
    QVERIFY(!window_->end()->channelLost.isEmpty());
    QCOMPARE(runState(data_->db, id), int(journal::RunState::Failed));
    const QList<int> reached = requestedContacts();
    const QList<int> waiting = withState(Waiting);
    QCOMPARE(reached.size(), 16);
    QCOMPARE(withState(Accepted), reached);
    QCOMPARE(reached.size() + waiting.size(), 80);
    const RunCounts counts = window_->counts();
    QCOMPARE((QList<int>{counts.accepted, counts.refused, counts.waiting, counts.inFlight}),
             (QList<int>{int(reached.size()), 0, int(waiting.size()), 0}));
    QCOMPARE(window_->lines().size(), reached.size());

    gateway_ = std::make_unique<LocalGateway>();
    gateway_->setResponder(acceptByPhone);
    pointAt(*folder_, gateway_->url());
    continueRun(id, UnknownChoice::Leave);
    QCOMPARE(requestedContacts(), waiting);
    QCOMPARE(runState(data_->db, id), int(journal::RunState::Finished));
    QCOMPARE(withState(Accepted), range(1, 80));
  }

  // The run reads the gateway's settings once: pointing them elsewhere in the middle of a run
  // changes nothing for it, and the next run goes where they point.
  void settingsChangedDuringARun() {
    addContacts(30);
    data_->setLimits(4);
    RefusingPort refusing;
    std::atomic<int> answered{0};
    gateway_->setResponder([&](const ReceivedRequest &r) {
      if (++answered == 5)
        pointAt(*folder_, refusing.url());
      return acceptByPhone(r);
    });
    run_->perform();
    QCOMPARE(requestedContacts(), range(1, 30));
    QCOMPARE(withState(Accepted), range(1, 30));
    QCOMPARE(runState(data_->db, run_->lastRun()), int(journal::RunState::Finished));

    data_->exec(QStringLiteral("UPDATE CONTACTS SET SEND = 0"));
    gateway_->clearRequests();
    run_->perform();
    QVERIFY(!window_->end()->channelLost.isEmpty());
    QCOMPARE(requestedContacts(), QList<int>());
  }

  // The gateway unreachable from the first message: the run ends without a line, and the
  // counts it ends with are the last the window gets.
  void theWindowGetsTheLastCounts() {
    addContacts(5);
    RefusingPort refusing;
    pointAt(*folder_, refusing.url());
    run_->perform();
    QVERIFY(!window_->end()->channelLost.isEmpty());
    QCOMPARE(withState(Waiting), range(1, 5));
    QVERIFY(window_->lines().isEmpty());
    const RunCounts counts = window_->counts();
    QCOMPARE((QList<int>{counts.accepted, counts.refused, counts.waiting, counts.inFlight}),
             (QList<int>{0, 0, 5, 0}));
  }
};

QTEST_GUILESS_MAIN(TestDispatchInflight)
#include "test_dispatch_inflight.moc"
