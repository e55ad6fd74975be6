/*
 * Keeps a DispatchSchedule target and a one-second QTimer. tbTimerClick asks the opener for a
 * moment and arms for it. Each tick shows the countdown and fires once the schedule is due. fire
 * stops and disarms before calling start_. disarmIfArmed is the ArmedTimer hook that
 * DispatchController's start button calls first.
 */
#include "gui/dispatch/DispatchTimer.h"

#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"
#include "gui/base/Guarded.h"
#include "gui/dispatch/DispatchPage.h"
#include "gui/dispatch/StartButton.h"
#include "gui/dispatch/TFSetTimer.h"

#include <QLabel>
#include <QLocale>

DispatchTimer::DispatchTimer(DispatchPage &page, QLabel &statusPanel, StartButton &startButton,
                             Dialogs &dialogs, const CurrentLanguage &language, std::function<void()> start,
                             DispatchSchedule::Clock clock, Opener opener, QObject *parent)
    : QObject(parent), page_(page), statusPanel_(statusPanel), startButton_(startButton), language_(language),
      start_(std::move(start)), schedule_(std::move(clock)), opener_(std::move(opener)) {
  // The default opener shows the modal timer dialog and returns nothing on cancel. It holds
  // dialogs by reference, so dialogs has to outlive this object.
  if (!opener_)
    opener_ = [this, &dialogs](const QDateTime &now) -> std::optional<QDateTime> {
      TFSetTimer dialog(now, dialogs, language_.set(), page_.window());
      if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
      return QDateTime(dialog.chosenDate(), dialog.chosenTime());
    };
  Timer.setInterval(1000);
  connectGuarded(dialogs, &Timer, &QTimer::timeout, this, &DispatchTimer::TimerTimer);
  connectGuarded(dialogs, page_.tbTimer, &QToolButton::clicked, this, &DispatchTimer::tbTimerClick);
}

void DispatchTimer::tbTimerClick() {
  // The opener gets the schedule clock's now, not the system's, so a given clock drives the dialog
  // too.
  if (const std::optional<QDateTime> chosen = opener_(schedule_.now()))
    arm(chosen->date(), chosen->time());
}

void DispatchTimer::arm(const QDate &date, const QTime &time) {
  const auto texts = language_.texts();
  const QLocale locale;
  page_.mmResult->clear();
  // The memo is cleared and then announces the target in the short date format and the schedule's
  // long time format.
  page_.mmResult->appendPlainText(texts->stAutoSend + u' ' + locale.toString(date, QLocale::ShortFormat) +
                                  u' ' + locale.toString(time, DispatchSchedule::longTimeFormat()));
  schedule_.arm(date, time);
  page_.pbSend->setValue(0);
  // While armed, the start button shows its Stop face, and a click on it reaches disarmIfArmed
  // through DispatchController.
  startButton_.showStop(texts->stStop);
  Timer.start();
}

void DispatchTimer::TimerTimer() {
  // A tick that arrives after disarming changes nothing.
  if (!schedule_.armed())
    return;
  const auto texts = language_.texts();
  statusPanel_.setText(schedule_.countdown(texts->stTime, texts->stSpan, DispatchSchedule::longTimeFormat()));
  if (schedule_.due())
    fire();
}

void DispatchTimer::fire() {
  Timer.stop();
  // The timer is disarmed before start_, so a start click during the run is not taken as a disarm.
  schedule_.disarm();
  statusPanel_.clear();
  page_.pbSend->setValue(0);
  // The repaint shows the cleared panel and bar before start_ runs.
  repaintWindow();
  if (start_)
    start_();
}

bool DispatchTimer::disarmIfArmed() {
  // false tells the caller nothing was armed, so it goes on to start a run.
  if (!schedule_.armed())
    return false;
  Timer.stop();
  schedule_.disarm();
  statusPanel_.clear();
  page_.mmResult->appendPlainText(language_.texts()->stAutoStop);
  page_.pbSend->setValue(0);
  startButton_.restore();
  repaintWindow();
  return true;
}

void DispatchTimer::repaintWindow() {
  page_.window()->repaint();
}
