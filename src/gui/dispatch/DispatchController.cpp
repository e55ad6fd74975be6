/*
 * Ties the start button and the worker's signals to one DispatchRun. The run works on the
 * TSmsThread worker and reaches the window through the DispatchWindow overrides, each wrapped in
 * calls_ so its body runs on the window thread. A job failure is kept in pendingError_ and shown
 * at jobFinished, followed by runEnded. mayClose sets closing_ and asks for a stop, and jobEnded
 * then emits closeReady. The destructor detaches calls_ before stopping and waiting for the
 * worker.
 */
#include "gui/dispatch/DispatchController.h"

#include "common/Dialogs.h"
#include "common/LangConstants.h"
#include "data/TDModule.h"
#include "dispatch/TSmsThread.h"
#include "gsm/TWorkCom.h"
#include "gui/base/Guarded.h"
#include "gui/dispatch/ArmedTimer.h"
#include "gui/dispatch/DispatchPage.h"
#include "gui/dispatch/WindowThreadCall.h"
#include "gui/sending/GsmSubPage.h"
#include "select/RecipientSelection.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTime>
#include <QToolButton>

#include <algorithm>

namespace {
// This is the title of every message box the controller shows.
const QString title = QStringLiteral("Brisklane");
}

DispatchController::DispatchController(DispatchPage &page, QLabel &statusPanel, const DispatchInputs &inputs,
                                       const RecipientSelection &selection, TDModule &data,
                                       TSmsThread &thread, Dialogs &dialogs, const CurrentLanguage &language,
                                       ArmedTimer *timer, QObject *parent)
    : QObject(parent), page_(page), statusPanel_(statusPanel), inputs_(inputs), selection_(selection),
      data_(data), thread_(thread), dialogs_(dialogs), language_(language), runLanguage_(language.set()),
      timer_(timer), startButton_(*page.tbStart), run_(data.KyvBase, *this) {
  // The worker runs run_ until the destructor resets this to null.
  thread_.setRun(&run_);
  connectGuarded(dialogs_, page_.tbStart, &QToolButton::clicked, this, &DispatchController::tbStartClick);
  // The failure is only stored here; jobEnded shows it. A second failure before that replaces the
  // first.
  connect(&thread_, &Worker::jobFailed, this, [this](const QString &text) { pendingError_ = text; });
  connectGuarded(dialogs_, &thread_, &Worker::jobFinished, this, &DispatchController::jobEnded);
}

DispatchController::~DispatchController() {
  // The run's calls onto this thread fail from now on, so it ends without the window.
  calls_.detach();
  run_.requestStop();
  thread_.waitIdle();
  thread_.setRun(nullptr);
}

// A click stops a running run, or disarms an armed timer, or otherwise starts a new run. It does
// exactly one of these.
void DispatchController::tbStartClick() {
  if (running()) {
    run_.requestStop();
    return;
  }
  if (timer_ && timer_->disarmIfArmed())
    return;
  startRun();
}

bool DispatchController::startRun(const RunRequest &request) {
  if (running())
    return false;
  // The stop flag is cleared before waking, so a stop asked of the previous run does not end this
  // one.
  run_.clearStop();
  run_.setRequest(request);
  return thread_.wake();
}

bool DispatchController::running() const {
  return thread_.busy();
}

bool DispatchController::mayClose() {
  if (!running())
    return true;
  closing_ = true;
  run_.requestStop();
  return false;
}

void DispatchController::jobEnded() {
  // The error is copied and cleared before the message, so the next run starts with none pending.
  if (!pendingError_.isEmpty()) {
    const QString text = pendingError_;
    pendingError_.clear();
    dialogs_.message(title, text, Dialogs::Icon::Error);
  }
  // runEnded always follows any error message; closeReady is emitted only after mayClose has
  // refused once.
  emit runEnded();
  if (closing_)
    emit closeReady();
}

void DispatchController::setBusy(bool on) {
  calls_([&] {
    // Repeated calls with the same value are ignored, so the wait cursor is set and restored once
    // per change; for example, two setBusy(true) calls set it once.
    if (on == busy_)
      return;
    busy_ = on;
    dialogs_.setWaitCursor(on);
  });
}

void DispatchController::reopenContacts() {
  calls_([&] {
    DataSet &contacts = data_.IBContacts;
    // A contact being edited in its dialog keeps its edit; the list shows the run's rows
    // when the dialog is done.
    if (contacts.isEditing())
      return;
    contacts.close();
    contacts.open();
  });
}

RunInputs DispatchController::runInputs() {
  // calls_ returns the lambda's value, so the worker gets the inputs read on the window thread.
  return calls_([&] {
    RunInputs in;
    in.templateText = inputs_.mmTemplate->toPlainText();
    in.translit = inputs_.cbTranslit->isChecked();
    // The run's texts, whatever language is applied before it ends.
    in.language = runLanguage_ = language_.set();
    in.scope = selection_.scope();
    in.filter = selection_.currentFilter();
    in.channel = inputs_.PCSet->currentIndex();
    in.portNumber = inputs_.gsm->selectedPortNumber();
    // Extra ports are read only for the modem channel and left at their default otherwise.
    if (in.channel == dispatch_channel::Modem)
      in.morePorts = inputs_.gsm->morePortNumbers();
    return in;
  });
}

RecipientInputs DispatchController::recipientInputs() {
  return calls_([&] {
    return RecipientInputs{inputs_.edLoginSh->text(), inputs_.edPassSh->text(),
                           inputs_.cbFlashAll->isChecked(), inputs_.gsm->longTextMode(),
                           inputs_.gsm->statusReports()};
  });
}

void DispatchController::showCounts(const RunCounts &counts) {
  // The arguments fill stRunSummary in the order accepted, refused, waiting.
  QString summary = runLanguage_->texts.stRunSummary.arg(counts.accepted).arg(counts.refused).arg(counts.waiting);
  if (counts.optedOut > 0)
    summary += QStringLiteral(u", отказались от рассылки: %1").arg(counts.optedOut);
  page_.lbRunSummary->setText(summary);
  // For example, with messageCount_ 100, waiting 30 and inFlight 5, left is 35 and done is 65;
  // done is clamped at 0 and at the bar's maximum.
  const int left = counts.waiting + counts.inFlight;
  const int done = std::max(0, messageCount_ - left);
  page_.pbSend->setValue(std::min(done, page_.pbSend->maximum()));
  pace_.note(RunPace::Clock::now(), done);
  const std::optional<std::chrono::seconds> time = pace_.timeLeft(left);
  // The time left is capped at 86399 seconds, so a longer wait shows 23:59:59 instead of wrapping
  // past midnight; no estimate shows "-".
  const QString shownTime = time ? QTime(0, 0)
                                       .addSecs(int(std::min<qint64>(time->count(), 86399)))
                                       .toString(QStringLiteral("H:mm:ss"))
                                 : QStringLiteral("-");
  page_.lbRunFigures->setText(runLanguage_->texts.stRunFigures.arg(counts.inFlight)
                                  .arg(QLocale().toString(pace_.perSecond(), 'f', 1), shownTime));
}

void DispatchController::RunStarted(int messageCount, const RunCounts &counts) {
  calls_([&] {
    statusPanel_.clear();
    page_.pbSend->setValue(0);
    startButton_.showStop(runLanguage_->texts.stStop);
    page_.mmResult->clear();
    // A range of 0 to 0 would show a busy bar: an empty run shows an empty one.
    page_.pbSend->setRange(0, messageCount > 0 ? messageCount : 1);
    page_.pbSend->setValue(0);
    messageCount_ = messageCount;
    // The pace starts over at zero done, so the rate and time left cover only this run.
    pace_.start(RunPace::Clock::now(), 0);
    showCounts(counts);
  });
}

void DispatchController::RecipientsDone(const QStringList &resultLines, const RunCounts &counts) {
  calls_([&] {
    // One append for the batch: the list lays out once.
    if (!resultLines.isEmpty()) {
      QString shown = resultLines.join(QLatin1Char('\n'));
      // CRLF in the joined lines becomes LF, so the memo gets no stray line ends.
      shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
      page_.mmResult->appendPlainText(shown);
    }
    showCounts(counts);
  });
}

void DispatchController::WaitingForWindow(const QDateTime &until) {
  calls_([&] {
    page_.lbRunFigures->setText(QStringLiteral(u"Тихие часы: отправка продолжится %1")
                                    .arg(QLocale().toString(until, QStringLiteral("dd.MM.yyyy HH:mm"))));
  });
}

void DispatchController::RunFinished(const RunEnd &end) {
  calls_([&] {
    startButton_.restore();
    // The bar is filled at the end only when there were messages; an empty run keeps 0 of 1.
    if (run_.MessageCount() > 0)
      page_.pbSend->setValue(page_.pbSend->maximum());
    // The operator who closes the window has said all there is to say.
    if (closing_)
      return;
    const LangConstants &texts = runLanguage_->texts;
    // The port message, the channel-lost message and the stop message are each checked on their
    // own, so one end can show up to three boxes.
    if (end.portError == link_error::OpenFailed)
      dialogs_.message(title, texts.erPortFalse, Dialogs::Icon::Information);
    else if (end.portError == link_error::SearchFailed)
      dialogs_.message(title, texts.erFindPort, Dialogs::Icon::Information);
    if (!end.channelLost.isEmpty())
      dialogs_.message(title, GetIniText(texts.stChannelLost).arg(end.channelLost), Dialogs::Icon::Warning);
    if (end.stopRequested)
      dialogs_.message(title, texts.stASendStop, Dialogs::Icon::Information);
  });
}
