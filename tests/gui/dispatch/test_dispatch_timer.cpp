// The dispatch timer on the dispatch page: the timer dialog, arming, the countdown in the
// status panel, firing and disarming, with a clock the test moves.
#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"
#include "dispatch/Worker.h"
#include "gui/dispatch/DispatchPage.h"
#include "gui/dispatch/DispatchTimer.h"
#include "gui/dispatch/StartButton.h"
#include "gui/dispatch/TFSetTimer.h"
#include "support/AppFolder.h"
#include "support/ModalAnswer.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QTimeEdit>
#include <QtTest>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// The fixed moment the test clock returns to before each test. Every target is an offset from it:
// for example, start.addSecs(3) is 10.03.2024 14:00:03.
const QDateTime start(QDate(2024, 3, 10), QTime(14, 0, 0));

// A dispatch worker whose run lasts until the test lets it end.
class HeldWorker : public Worker {
public:
  // Release comes before stop() so that a job still blocked in its wait can return. Otherwise a
  // held run would keep waiting on the condition variable.
  ~HeldWorker() override {
    release();
    stop();
  }
  // The flag is set under the mutex so the waiter's predicate sees it. It stays set, so any later
  // run returns from its wait at once.
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    cv_.notify_all();
  }
  // Counted before the wait, so the test can see that a run has begun while it is still held.
  std::atomic<int> runs{0};

protected:
  // The stop token is not consulted: a run ends only once release() has been called.
  void job(std::stop_token) override {
    ++runs;
    std::unique_lock lock(mutex_);
    // The predicate form returns at once if release() came first, and it waits again after a
    // spurious wakeup.
    cv_.wait(lock, [this] { return released_; });
  }

private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
};

// Runs answer on the timer dialog once it is up.
void whenDialogOpens(std::function<void(TFSetTimer &)> answer) {
  whenModalOpens<TFSetTimer>(std::move(answer), "the timer dialog");
}

} // namespace

class TestDispatchTimer : public QObject {
  Q_OBJECT

  std::unique_ptr<AppFolder> folder_; // the shipped language files
  std::unique_ptr<ScriptedDialogs> dialogs_;
  CurrentLanguage language_;
  // The clock handed to DispatchTimer. Tests move it by hand between ticks.
  QDateTime now_;
  std::optional<QDateTime> chosen_; // what the scripted dialog answers
  // Counts start requests while start_ is empty.
  int starts_ = 0;
  std::function<void()> start_;
  std::unique_ptr<DispatchPage> page_;
  std::unique_ptr<QLabel> panel_;
  std::unique_ptr<StartButton> button_;
  std::unique_ptr<DispatchTimer> timer_;

  // Builds a fresh page, panel, start button and timer. With realDialog false, the opener returns
  // chosen_ and no dialog appears. With true, the default Opener is passed, and the tests answer
  // the real TFSetTimer through whenDialogOpens.
  void make(bool realDialog = false) {
    page_ = std::make_unique<DispatchPage>();
    panel_ = std::make_unique<QLabel>();
    button_ = std::make_unique<StartButton>(*page_->tbStart);
    DispatchTimer::Opener opener;
    if (!realDialog)
      opener = [this](const QDateTime &) { return chosen_; };
    // void() gives both branches of the conditional the same type. The callback either calls the
    // test's start_ or counts in starts_.
    timer_ = std::make_unique<DispatchTimer>(
        *page_, *panel_, *button_, *dialogs_, language_, [this] { start_ ? start_() : void(++starts_); },
        [this] { return now_; }, opener);
  }
  // Arming goes through a click on tbTimer, so it relies on the scripted opener handing back
  // chosen_.
  void armFor(const QDateTime &target) {
    chosen_ = target;
    QTest::mouseClick(page_->tbTimer, Qt::LeftButton);
  }
  QString result() const { return page_->mmResult->toPlainText(); }

private slots:
  // The Russian locale makes dates print as dd.MM.yyyy, as in "11.03.2024 16:00:00". The texts are
  // set here so the expected strings do not depend on any language file.
  void initTestCase() {
    folder_ = std::make_unique<AppFolder>();
    folder_->copyShippedFiles();
    reloadLangFiles();
    dialogs_ = std::make_unique<ScriptedDialogs>();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto language = std::make_shared<LanguageSet>();
    LangConstants &texts = language->texts;
    texts.stAutoSend = QStringLiteral(u"Рассылка запланирована на");
    texts.stTime = QStringLiteral(u"До рассылки:");
    texts.stSpan = QStringLiteral(u" дн.");
    texts.stAutoStop = QStringLiteral(u"Рассылка по таймеру отменена.");
    texts.stStop = QStringLiteral(u"Остановить");
    language_.replace(language);
  }
  void cleanupTestCase() {
    dialogs_.reset();
    folder_.reset();
  }
  // Each test starts at the same clock and with no scripted answer or start hook left from the
  // test before.
  void init() {
    now_ = start;
    chosen_.reset();
    starts_ = 0;
    start_ = nullptr;
  }
  void cleanup() {
    // The timer goes first because it was built over references to the page, panel and button.
    timer_.reset();
    button_.reset();
    panel_.reset();
    page_.reset();
  }

  void armingShowsTheTargetAndTheStopFace() {
    make();
    page_->mmResult->setPlainText("an earlier run");
    page_->pbSend->setMaximum(10);
    page_->pbSend->setValue(7);
    armFor(QDateTime(QDate(2024, 3, 11), QTime(16, 0, 0)));
    QVERIFY(timer_->armed());
    QCOMPARE(timer_->TimerTarget(), QDateTime(QDate(2024, 3, 11), QTime(16, 0, 0)));
    QCOMPARE(result(), QStringLiteral(u"Рассылка запланирована на 11.03.2024 16:00:00"));
    // Arming resets the progress bar from 7 of 10 to 0 and replaces the earlier result text.
    QCOMPARE(page_->pbSend->value(), 0);
    QCOMPARE(page_->tbStart->text(), QStringLiteral(u"Остановить"));
    QVERIFY(timer_->timer().isActive());
    QCOMPARE(timer_->timer().interval(), 1000);
    QCOMPARE(starts_, 0);
  }

  void countdownInTheStatusPanel_data() {
    QTest::addColumn<qint64>("ahead");      // seconds
    // 26 hours is 93600 s. That is 1 day and 7200 s, so the first tick shows "1 дн., 02:00:00",
    // and one second later it shows 01:59:59.
    QTest::addColumn<QStringList>("shown"); // after the first and the second tick
    QTest::newRow("26 hours") << qint64(26 * 3600)
                              << QStringList{QStringLiteral(u"До рассылки: 1 дн., 02:00:00"),
                                             QStringLiteral(u"До рассылки: 1 дн., 01:59:59")};
    QTest::newRow("30 minutes") << qint64(30 * 60)
                                << QStringList{QStringLiteral(u"До рассылки: 00:30:00"),
                                               QStringLiteral(u"До рассылки: 00:29:59")};
  }
  void countdownInTheStatusPanel() {
    QFETCH(qint64, ahead);
    QFETCH(QStringList, shown);
    make();
    armFor(start.addSecs(ahead));
    // Nothing is shown until the first tick.
    QVERIFY(panel_->text().isEmpty());
    QStringList seen;
    for (int tick = 0; tick < 2; ++tick) {
      // The tick handler is called directly, so the countdown follows now_ and not the wall clock.
      timer_->TimerTimer();
      seen << panel_->text();
      now_ = now_.addSecs(1);
    }
    QCOMPARE(seen, shown);
    QCOMPARE(starts_, 0);
  }

  void firingStartsTheDispatchOnce() {
    make();
    const QDateTime target = start.addSecs(3);
    armFor(target);
    // These ticks come at 3, 2 and 1 seconds before the target, so none of them fires.
    for (int tick = 0; tick < 3; ++tick) {
      timer_->TimerTimer();
      now_ = now_.addSecs(1);
    }
    QCOMPARE(starts_, 0);
    QVERIFY(!panel_->text().isEmpty());
    page_->pbSend->setValue(50);
    // At zero seconds left, the tick starts the dispatch, stops the timer, empties the panel and
    // resets the bar from 50 to 0.
    timer_->TimerTimer(); // now == target
    QCOMPARE(starts_, 1);
    QVERIFY(!timer_->armed());
    QVERIFY(!timer_->timer().isActive());
    QVERIFY(panel_->text().isEmpty());
    QCOMPARE(page_->pbSend->value(), 0);
    // One-shot: later ticks and the start button find it off.
    now_ = now_.addSecs(5);
    timer_->TimerTimer();
    QCOMPARE(starts_, 1);
    QVERIFY(!timer_->disarmIfArmed());
  }

  void pastTargetFiresAtTheFirstTick() {
    make();
    armFor(start.addSecs(-600));
    // A target 600 s in the past fires at the first tick.
    timer_->TimerTimer();
    QCOMPARE(starts_, 1);
  }

  void firingWhileARunGoesStartsNoSecondRun() {
    make();
    HeldWorker worker;
    start_ = [&worker] { worker.wake(); };
    // The first wake() starts a run, which stays held, so the worker is busy when the timer fires.
    QVERIFY(worker.wake()); // a run is going
    QTRY_COMPARE(worker.runs.load(), 1);
    armFor(start.addSecs(60));
    now_ = now_.addSecs(60);
    // Firing calls start_, which wakes the busy worker. The timer disarms anyway.
    timer_->TimerTimer();
    QVERIFY(!timer_->armed());
    QVERIFY(!timer_->timer().isActive());
    worker.release();
    QTRY_VERIFY(!worker.busy());
    // After release only the one run happened: the wake made while busy added none.
    QCOMPARE(worker.runs.load(), 1);
  }

  void disarmAfterArmingTwice() {
    make();
    QCOMPARE(page_->tbStart->text(), QStringLiteral(u"Старт"));
    armFor(start.addSecs(3600));
    // The target becomes 16:00 instead of 15:00.
    armFor(start.addSecs(7200)); // the second arming replaces the target
    QCOMPARE(timer_->TimerTarget(), start.addSecs(7200));
    timer_->TimerTimer();
    QVERIFY(!panel_->text().isEmpty());
    page_->pbSend->setValue(3);
    QVERIFY(timer_->disarmIfArmed());
    QCOMPARE(page_->tbStart->text(), QStringLiteral(u"Старт"));
    QCOMPARE(result().count(QStringLiteral(u"Рассылка по таймеру отменена.")), 1);
    // The cancel notice is appended on its own line, once.
    QVERIFY(result().endsWith(QStringLiteral(u"\nРассылка по таймеру отменена.")));
    QVERIFY(panel_->text().isEmpty());
    QVERIFY(!timer_->timer().isActive());
    QCOMPARE(page_->pbSend->value(), 0);
    // Once disarmed, disarmIfArmed returns false and writes nothing.
    QVERIFY(!timer_->disarmIfArmed()); // a second press is the start button's again
    QCOMPARE(result().count(QStringLiteral(u"Рассылка по таймеру отменена.")), 1);
    now_ = now_.addSecs(7200);
    // Even at the old target time, a tick after disarming starts nothing.
    timer_->TimerTimer();
    QCOMPARE(starts_, 0);
  }

  void dialogCancelChangesNothing() {
    make(true);
    page_->mmResult->setPlainText("an earlier run");
    whenDialogOpens([](TFSetTimer &dialog) { QTest::mouseClick(dialog.butCancel, Qt::LeftButton); });
    timer_->tbTimerClick();
    QVERIFY(!timer_->armed());
    QCOMPARE(result(), QStringLiteral("an earlier run"));
    QCOMPARE(page_->tbStart->text(), QStringLiteral(u"Старт"));
    // A cancelled dialog also shows no message.
    QVERIFY(dialogs_->shown.isEmpty());
  }

  void dialogOkArmsForTheChosenMoment() {
    make(true);
    QDate shownDate;
    QTime shownTime;
    whenDialogOpens([&](TFSetTimer &dialog) {
      shownDate = dialog.DateTimePicker1->date();
      shownTime = dialog.DateTimePicker2->time();
      dialog.DateTimePicker1->setDate(QDate(2024, 3, 12));
      dialog.DateTimePicker2->setTime(QTime(8, 15, 30));
      QTest::mouseClick(dialog.butOK, Qt::LeftButton);
    });
    // The extra 250 ms does not show in the time picker, which reads back as 14:00:00.
    now_ = start.addMSecs(250);
    timer_->tbTimerClick();
    QCOMPARE(shownDate, start.date()); // the pickers open at the moment now
    QCOMPARE(shownTime, start.time());
    QVERIFY(timer_->armed());
    QCOMPARE(timer_->TimerTarget(), QDateTime(QDate(2024, 3, 12), QTime(8, 15, 30)));
    QCOMPARE(result(), QStringLiteral(u"Рассылка запланирована на 12.03.2024 08:15:30"));
  }

  void dialogTextsComeFromTheLanguageFile() {
    // The dialog is built without the page, with English texts loaded from the language files
    // copied in initTestCase.
    TFSetTimer dialog(start, *dialogs_, LanguageSet::load(QStringLiteral("English")));
    QCOMPARE(dialog.objectName(), QStringLiteral("FSetTimer"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Scheduled dispatch"));
    QCOMPARE(dialog.gbxTimePar->title(), QStringLiteral("Dispatch start time"));
    QCOMPARE(dialog.lbDateTimer->text(), QStringLiteral("Date:"));
    QCOMPARE(dialog.lbTimeTimer->text(), QStringLiteral("Time:"));
    QCOMPARE(dialog.butCancel->text(), QStringLiteral("Cancel"));
    QVERIFY(dialog.butOK->isDefault());
    QVERIFY(dialog.isModal());
  }
};

// QTEST_MAIN creates the application and runs each private slot, with init and cleanup around
// every test function.
QTEST_MAIN(TestDispatchTimer)
#include "test_dispatch_timer.moc"
