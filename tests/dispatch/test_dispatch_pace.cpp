// The rate cap's sliding one-second window and the pace the dispatch page shows, on time
// points the test chooses.
#include "dispatch/RateCap.h"
#include "dispatch/RunPace.h"

#include <QRandomGenerator>
#include <QtTest>

#include <limits>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// At ms after the start: messages sent and answered at once (RateCap), or messages done so
// far (RunPace).
struct Step {
  int ms = 0;
  int count = 0;
};

const Clock::time_point t0 = Clock::time_point(std::chrono::hours(5));

Clock::time_point at(int ms) {
  return t0 + milliseconds(ms);
}

} // namespace

Q_DECLARE_METATYPE(Step)

class TestDispatchPace : public QObject {
  Q_OBJECT

private slots:
  void rateCapAllowance_data() {
    QTest::addColumn<int>("cap");
    QTest::addColumn<QList<Step>>("sends");
    QTest::addColumn<int>("askedAt");
    QTest::addColumn<int>("allowance");
    QTest::addColumn<int>("nextSlot"); // ms; -1: not asked
    const int unlimited = std::numeric_limits<int>::max();
    QTest::newRow("no cap") << 0 << QList<Step>{{0, 500}} << 0 << unlimited << -1;
    QTest::newRow("nothing sent yet") << 5 << QList<Step>{} << 0 << 5 << -1;
    QTest::newRow("room left") << 5 << QList<Step>{{0, 2}} << 10 << 3 << -1;
    QTest::newRow("full") << 3 << QList<Step>{{0, 3}} << 500 << 0 << 1020;
    QTest::newRow("one second is not enough") << 3 << QList<Step>{{0, 3}} << 1019 << 0 << 1020;
    QTest::newRow("window passed") << 3 << QList<Step>{{0, 3}} << 1020 << 3 << -1;
    QTest::newRow("sliding: the oldest leaves first")
        << 3 << QList<Step>{{0, 1}, {500, 1}, {900, 1}} << 1020 << 1 << 1520;
    QTest::newRow("sliding: full again")
        << 3 << QList<Step>{{0, 1}, {500, 1}, {900, 1}, {1020, 1}} << 1100 << 0 << 1520;
    QTest::newRow("more at once than the cap: the latest count")
        << 3 << QList<Step>{{0, 2}, {400, 5}} << 1020 << 0 << 1420;
  }
  void rateCapAllowance() {
    QFETCH(int, cap);
    QFETCH(QList<Step>, sends);
    QFETCH(int, askedAt);
    QFETCH(int, allowance);
    QFETCH(int, nextSlot);
    RateCap rate(cap);
    for (const Step &s : sends) {
      rate.sent(s.count);
      rate.answered(at(s.ms), s.count);
    }
    QCOMPARE(rate.allowance(at(askedAt)), allowance);
    if (nextSlot >= 0)
      QCOMPARE(rate.nextSlot(), at(nextSlot));
  }

  // A message holds its slot while it is in the air, and for the window after its answer:
  // a gateway slow to answer slows the cap down rather than let two requests share a second.
  void rateCapSlotsWaitForTheAnswer() {
    RateCap rate(3);
    rate.sent(3);
    QCOMPARE(rate.allowance(at(5000)), 0);
    QCOMPARE(rate.nextSlot(), Clock::time_point::max());
    rate.answered(at(5000), 2);
    QCOMPARE(rate.allowance(at(5000)), 0);
    QCOMPARE(rate.nextSlot(), at(6020));
    QCOMPARE(rate.allowance(at(6020)), 2);
    rate.answered(at(6100));
    QCOMPARE(rate.allowance(at(6100)), 2);
    QCOMPARE(rate.allowance(at(7120)), 3);
  }

  // A sender that takes what the cap allows at random moments: the allowance is always the
  // cap less the messages of the last window, so no second ever holds more than the cap.
  void rateCapAgainstACount_data() {
    QTest::addColumn<int>("cap");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("1 a second") << 1 << 11u;
    QTest::newRow("7 a second") << 7 << 12u;
    QTest::newRow("50 a second") << 50 << 13u;
  }
  void rateCapAgainstACount() {
    QFETCH(int, cap);
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    RateCap rate(cap);
    QList<int> sent; // ms of each message
    int now = 0;
    for (int step = 0; step < 3000; ++step) {
      now += int(random.bounded(60));
      const qsizetype inWindow = std::count_if(sent.cbegin(), sent.cend(),
                                               [&](int s) { return now - s < int(RateCap::window.count()); });
      const int allowance = rate.allowance(at(now));
      QCOMPARE(allowance, cap - int(inWindow));
      if (allowance == 0)
        QVERIFY(rate.nextSlot() > at(now));
      const int count = random.bounded(3) == 0 ? allowance : int(random.bounded(allowance + 1));
      rate.sent(count);
      rate.answered(at(now), count);
      sent.append(QList<int>(count, now));
    }
    QVERIFY(sent.size() > cap * 20);
    for (qsizetype i = 0; i + cap < sent.size(); ++i)
      QVERIFY2(sent[i + cap] - sent[i] >= 1000, qPrintable(QStringLiteral("%1 messages within %2 ms at %3")
                                                               .arg(cap + 1)
                                                               .arg(sent[i + cap] - sent[i])
                                                               .arg(sent[i])));
  }

  // The first step starts the run; the rest are notes.
  void runPace_data() {
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<double>("perSecond");
    QTest::addColumn<int>("remaining");
    QTest::addColumn<int>("timeLeft"); // seconds; -1: unknown
    QTest::newRow("just started") << QList<Step>{{0, 0}} << 0.0 << 10 << -1;
    QTest::newRow("under a second") << QList<Step>{{0, 0}, {900, 9}} << 0.0 << 10 << -1;
    QTest::newRow("no progress") << QList<Step>{{0, 0}, {3000, 0}} << 0.0 << 10 << -1;
    QTest::newRow("one second") << QList<Step>{{0, 0}, {1000, 4}} << 4.0 << 8 << 2;
    QTest::newRow("part of a second left rounds up") << QList<Step>{{0, 0}, {2000, 20}} << 10.0 << 25 << 3;
    QTest::newRow("nothing left") << QList<Step>{{0, 0}, {2000, 20}} << 10.0 << 0 << 0;
    QTest::newRow("continued run: done before it does not count")
        << QList<Step>{{0, 100}, {2000, 120}} << 10.0 << 30 << 3;
    QList<Step> faster{{0, 0}};
    for (int s = 1; s <= 10; ++s)
      faster.append({s * 1000, s <= 5 ? s * 10 : 50 + (s - 5) * 20});
    QTest::newRow("only the last span counts") << faster << 20.0 << 100 << 5;
    QTest::newRow("a stall stays in the span")
        << QList<Step>{{0, 0}, {10000, 50}, {11000, 60}} << 60.0 / 11 << 30 << 6;
  }
  void runPace() {
    QFETCH(QList<Step>, steps);
    QFETCH(double, perSecond);
    QFETCH(int, remaining);
    QFETCH(int, timeLeft);
    RunPace pace;
    pace.start(at(steps.first().ms), steps.first().count);
    for (qsizetype i = 1; i < steps.size(); ++i)
      pace.note(at(steps[i].ms), steps[i].count);
    QVERIFY2(qAbs(pace.perSecond() - perSecond) < 1e-9, qPrintable(QString::number(pace.perSecond())));
    const std::optional<std::chrono::seconds> left = pace.timeLeft(remaining);
    QCOMPARE(left.has_value(), timeLeft >= 0);
    if (left)
      QCOMPARE(int(left->count()), timeLeft);
  }
};

QTEST_GUILESS_MAIN(TestDispatchPace)
#include "test_dispatch_pace.moc"
