/*
 * Connects the page's refresh button to the refresh worker and tracks one pass at a time. waiting_
 * is set only after wake succeeds and is cleared when the worker's jobFinished reaches this
 * thread. The report is built from the worker's last outcome, in the texts captured at the click.
 * A click is ignored while waiting_ is set or when wake refuses.
 */
#include "gui/dispatch/RefreshController.h"

#include "common/Dialogs.h"
#include "common/LangConstants.h"
#include "dispatch/ContactListReopen.h"
#include "dispatch/TRefreshThread.h"
#include "gui/base/Guarded.h"
#include "gui/dispatch/DispatchPage.h"

#include <QLabel>
#include <QScopeGuard>
#include <QToolButton>

RefreshController::RefreshController(DispatchPage &page, TRefreshThread &worker, DataSet *contacts,
                                     Dialogs &dialogs, const CurrentLanguage &language, QObject *parent)
    : QObject(parent), worker_(worker), summary_(*page.lbRefreshSummary), dialogs_(dialogs),
      language_(language), passLanguage_(language.set()) {
  if (contacts)
    reopen_ = new ContactListReopen(*contacts, this);
  connectGuarded(dialogs_, page.tbRefresh, &QToolButton::clicked, this, &RefreshController::tbRefreshClick);
  // Queued: the pass ends on the worker thread, the grid and the cursor belong to this one.
  connectGuarded(dialogs_, &worker_, &Worker::jobFinished, this, &RefreshController::passEnded,
                 Qt::QueuedConnection);
}

RefreshController::~RefreshController() {
  // A pass still awaited will not reach passEnded any more, so the cursor is dropped here.
  if (waiting_)
    dialogs().setWaitCursor(false);
}

void RefreshController::tbRefreshClick() {
  if (waiting_)
    return;
  // The ports are read at the click, before wake, so the pass uses the list in force when it was
  // asked for.
  worker_.setModemPorts(modemPorts_ ? modemPorts_() : QList<int>());
  if (!worker_.wake())
    return; // a pass is already running
  waiting_ = true;
  passLanguage_ = language_.set();
  dialogs().setWaitCursor(true);
}

void RefreshController::passEnded() {
  // A jobFinished this controller did not start, or a second one, changes nothing.
  if (!waiting_)
    return;
  waiting_ = false;
  // The guard restores the cursor even when reopening the list or building the report throws.
  const auto restore = qScopeGuard([this] { dialogs().setWaitCursor(false); });
  if (reopen_)
    reopen_->request();
  const DeliveryRefresh::Outcome done = worker_.lastOutcome();
  const LangConstants &texts = passLanguage_->texts;
  QString report =
      texts.stRefreshDone.arg(done.asked).arg(done.marked).arg(done.pending()).arg(done.failedCalls);
  if (!done.databaseError.isEmpty())
    report += QLatin1Char('\n') + texts.stRefreshError.arg(done.databaseError);
  for (const QString &modem : done.unreadModems)
    report += QLatin1Char('\n') + modem;
  summary_.setText(report);
  emit refreshed();
}
