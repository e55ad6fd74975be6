// Quiet hours: the sending window of the settings, within a day and over midnight; a run
// that reaches the window's end waits for its next start, a run the timer starts inside
// the quiet hours waits before its first message, and a stop ends the wait at once. Time
// is the test's own clock, which the gateway moves on a minute with every message and the
// run's wait moves to its end, so nothing waits for real.
#include "DispatchFixture.h"
#include "GatewayRunCase.h"
#include "JournalReads.h"
#include "LocalGateway.h"

#include "data/QuietHours.h"
#include "dispatch/DispatchRun.h"
#include "dispatch/GatewayChannel.h"

#include <QtTest>

#include <mutex>
#include <thread>

using namespace dispatch_test;

namespace {

const QDate day(2026, 5, 6);

QDateTime at(int dayOffset, const QString &time) {
  return QDateTime(day.addDays(dayOffset), QTime::fromString(time, QStringLiteral("HH:mm:ss")));
}

// A clock the run and the gateway's thread share.
class TestClock {
public:
  QDateTime now() const {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void set(const QDateTime &when) {
    std::lock_guard lock(mutex_);
    now_ = when;
  }
  void advance(qint64 ms) {
    std::lock_guard lock(mutex_);
    now_ = now_.addMSecs(ms);
  }

private:
  mutable std::mutex mutex_;
  QDateTime now_;
};

// The recording window that also notes when the run waits for the sending window.
class WaitingWindow : public RecordingWindow {
public:
  std::function<void()> onWaiting;
  QList<QDateTime> waits() const {
    std::lock_guard lock(mutex_);
    return waits_;
  }
  void WaitingForWindow(const QDateTime &until) override {
    {
      std::lock_guard lock(mutex_);
      waits_ << until;
    }
    if (onWaiting)
      onWaiting();
  }

private:
  mutable std::mutex mutex_;
  QList<QDateTime> waits_;
};

} // namespace

class TestDispatchQuietHours : public QObject, GatewayRunCase {
  Q_OBJECT

  TestClock clock_;
  WaitingWindow *waiting_ = nullptr;
  // When each request reached the gateway, by the test's clock.
  QList<QDateTime> sentAt_;
  std::mutex sentMutex_;

  void setWindow(const QString &from, const QString &to) {
    data_->exec(QStringLiteral("UPDATE RB_OPTIONS SET QUIETFROM = :F, QUIETTO = :T"), {{"F", from}, {"T", to}});
  }

private slots:
  void initTestCase() { keepTrafficLocal(); }

  void init() {
    makeParts();
    auto window = std::make_unique<WaitingWindow>();
    window->inputs = window_->inputs;
    window->recipient = window_->recipient;
    waiting_ = window.get();
    window_ = std::move(window);
    sentAt_.clear();
    gateway_->setResponder([this](const ReceivedRequest &r) {
      {
        std::lock_guard lock(sentMutex_);
        sentAt_ << clock_.now();
      }
      clock_.advance(60 * 1000);
      return accepted({element(r.body, "PhoneNumber").right(4).toInt(), 0, 1});
    });
    data_->setLimits(1);
    data_->addGroup(1);
    data_->addContacts(1, 1, 5);
    window_->inputs.scope = groupScope(1);
    run_ = std::make_unique<DispatchRun>(
        data_->db, *window_, DispatchChannels{[] { return std::make_unique<GatewayChannel>(); }, {}, {}});
    run_->setClock([this] { return clock_.now(); });
    run_->setPause([this](std::chrono::milliseconds wait) { clock_.advance(wait.count()); });
  }

  void cleanup() {
    dropParts();
    waiting_ = nullptr;
  }

  // Whether a message may leave, and when the window opens next.
  void theWindow_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QDateTime>("nextStart"); // when itself: allowed
    QTest::newRow("day, inside") << "08:00" << "22:00" << at(0, "12:00:00") << at(0, "12:00:00");
    QTest::newRow("day, at its start") << "08:00" << "22:00" << at(0, "08:00:00") << at(0, "08:00:00");
    QTest::newRow("day, at its end") << "08:00" << "22:00" << at(0, "22:00:00") << at(1, "08:00:00");
    QTest::newRow("day, before") << "08:00" << "22:00" << at(0, "03:10:00") << at(0, "08:00:00");
    QTest::newRow("night, late") << "22:00" << "6:30" << at(0, "23:15:00") << at(0, "23:15:00");
    QTest::newRow("night, early") << "22:00" << "6:30" << at(0, "06:29:59") << at(0, "06:29:59");
    QTest::newRow("night, daytime") << "22:00" << "6:30" << at(0, "06:30:00") << at(0, "22:00:00");
    QTest::newRow("no window") << "" << "22:00" << at(0, "23:00:00") << at(0, "23:00:00");
    QTest::newRow("not a time") << "8 am" << "22:00" << at(0, "23:00:00") << at(0, "23:00:00");
    QTest::newRow("both the same") << "10:00" << "10:00" << at(0, "23:00:00") << at(0, "23:00:00");
  }
  void theWindow() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QDateTime, when);
    QFETCH(QDateTime, nextStart);
    const QuietHours hours = QuietHours::fromTexts(from, to);
    QCOMPARE(hours.allows(when), nextStart == when);
    QCOMPARE(hours.nextStart(when), nextStart);
  }

  // The window closes after the second message: the run says until when it waits, and the
  // rest leave at the next start, within one day and over midnight.
  void aRunWaitsForTheNextStart_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("reopens");
    QTest::newRow("day") << "08:00" << "22:00" << at(0, "21:58:30") << at(1, "08:00:00");
    QTest::newRow("night") << "22:00" << "06:00" << at(1, "05:58:30") << at(1, "22:00:00");
  }
  void aRunWaitsForTheNextStart() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, reopens);
    setWindow(from, to);
    clock_.set(start);
    run_->perform();
    QCOMPARE(waiting_->waits(), QList<QDateTime>{reopens});
    QCOMPARE(sentAt_, (QList<QDateTime>{start, start.addSecs(60), reopens, reopens.addSecs(60),
                                        reopens.addSecs(120)}));
    QCOMPARE(runState(data_->db, run_->lastRun()), int(journal::RunState::Finished));
    QCOMPARE(window_->counts().accepted, 5);
  }

  // A run started inside the quiet hours (as the timer starts one) sends nothing before the
  // window opens.
  void aRunStartedInsideTheQuietHoursWaits() {
    setWindow(QStringLiteral("09:00"), QStringLiteral("18:00"));
    clock_.set(at(0, "23:40:00"));
    run_->perform();
    QCOMPARE(waiting_->waits(), QList<QDateTime>{at(1, "09:00:00")});
    QCOMPARE(sentAt_.first(), at(1, "09:00:00"));
    QCOMPARE(sentAt_.size(), 5);
  }

  // The wait ends at once on a stop: the recipients are left for continuing.
  void aStopEndsTheWait() {
    setWindow(QStringLiteral("09:00"), QStringLiteral("18:00"));
    clock_.set(at(0, "23:40:00"));
    run_ = std::make_unique<DispatchRun>(
        data_->db, *window_, DispatchChannels{[] { return std::make_unique<GatewayChannel>(); }, {}, {}});
    run_->setClock([this] { return clock_.now(); }); // the pause stays the run's own
    std::thread running([this] { run_->perform(); });
    QTRY_VERIFY(!waiting_->waits().isEmpty());
    run_->requestStop();
    running.join();
    QVERIFY(sentAt_.isEmpty());
    QCOMPARE(runState(data_->db, run_->lastRun()), int(journal::RunState::Stopped));
    QCOMPARE(window_->counts().waiting, 5);
  }
};

QTEST_GUILESS_MAIN(TestDispatchQuietHours)
#include "test_dispatch_quiet_hours.moc"
