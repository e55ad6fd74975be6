/*
 * Drives the run journal part of the dispatch page. The runs list is rebuilt from the journal's
 * latest runs, and each row keeps its run id under KeyRole. The current row decides what the
 * recipients list shows and which actions are enabled. Continue and retry hand a RunRequest to the
 * dispatch controller, and its runEnded reloads the list with the last run chosen. Each read opens
 * a new JournalQuery on the same attachment, so counts come from the database at every refresh.
 */
#include "gui/dispatch/RunsController.h"

#include "common/Dialogs.h"
#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"
#include "dispatch/journal/JournalQuery.h"
#include "dispatch/journal/RunJournal.h"
#include "exchange/CsvExport.h"
#include "gui/base/Guarded.h"
#include "gui/dispatch/DispatchController.h"
#include "gui/dispatch/DispatchPage.h"
#include "gui/dispatch/JournalWords.h"
#include "gui/dispatch/RunItemsCsv.h"

#include <QToolButton>

#include <array>

using journal::ItemState;

namespace {

const QString title = QStringLiteral("Brisklane");
// The column-0 data role that holds a row's run id.
constexpr int KeyRole = Qt::UserRole;
// A list of a huge run would take seconds to fill; the export holds every recipient.
constexpr qsizetype ShownItems = 10000;

// The first words of a template, enough to tell runs apart.
QString firstWords(const QString &text) {
  const QString flat = text.simplified();
  // After white space is collapsed, anything longer than 40 characters keeps its first 40 plus an
  // ellipsis, 41 characters in all.
  return flat.size() <= 40 ? flat : flat.left(40) + QChar(0x2026);
}

QString stamp(const QDateTime &when) {
  // An invalid time shows an empty cell.
  return when.isValid() ? when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
}

} // namespace

RunsController::RunsController(DispatchPage &page, Attachment &db, DispatchController &dispatch,
                               Dialogs &dialogs, const CurrentLanguage &language, QObject *parent)
    : QObject(parent), page_(page), db_(db), dispatch_(dispatch), dialogs_(dialogs), language_(language) {
  connectGuarded(dialogs_, page_.tbContinue, &QToolButton::clicked, this, &RunsController::tbContinueClick);
  connectGuarded(dialogs_, page_.tbRetry, &QToolButton::clicked, this, &RunsController::tbRetryClick);
  connectGuarded(dialogs_, page_.butExportRun, &QPushButton::clicked, this,
                 &RunsController::butExportRunClick);
  connectGuarded(dialogs_, page_.tvRuns, &QTreeWidget::currentItemChanged, this, [this] {
    showItems();
    updateActions();
  });
  connectGuarded(dialogs_, &dispatch_, &DispatchController::runEnded, this,
                 [this] { reload(dispatch_.run().lastRun()); });
  try {
    // Interrupted runs are marked before the list is read, so they show as such. A failure of
    // either step is shown as a message, and construction still completes.
    RunJournal(db_).recoverInterrupted(QDateTime::currentDateTime());
    reload();
  } catch (const AppError &e) {
    dialogs_.message(title, e.text(), Dialogs::Icon::Error);
  }
}

void RunsController::reload(qint32 run) {
  QTreeWidget &runs = *page_.tvRuns;
  // With signals blocked, clearing and inserting rows fire no currentItemChanged for each row.
  // showItems and updateActions run once at the end instead.
  const QSignalBlocker quiet(runs);
  runs.clear();
  QTreeWidgetItem *chosen = nullptr;
  for (const RunSummary &s : JournalQuery(db_).latestRuns()) {
    auto *row = new QTreeWidgetItem(
        &runs, QStringList{stamp(s.run.started), journal_words::channel(s.run.channel),
                           journal_words::runState(s.run.state), firstWords(s.run.templateText),
                           QString::number(s.recipients()), QString::number(s.accepted()),
                           QString::number(s.count(ItemState::Refused)),
                           QString::number(s.count(ItemState::Unknown)),
                           QString::number(s.count(ItemState::Delivered)),
                           QString::number(s.count(ItemState::OptedOut))});
    row->setData(0, KeyRole, s.run.id);
    // With run 0 the first row listed becomes the choice. A run id that is not listed leaves
    // chosen null until the fallback below.
    if (s.run.id == run || (run == 0 && !chosen))
      chosen = row;
  }
  // An empty journal leaves no current row, and chosenRun then returns 0.
  if (!chosen && runs.topLevelItemCount() > 0)
    chosen = runs.topLevelItem(0);
  runs.setCurrentItem(chosen);
  showItems();
  updateActions();
}

qint32 RunsController::chosenRun() const {
  const QTreeWidgetItem *row = page_.tvRuns->currentItem();
  // 0 means "no run chosen" to every handler here.
  return row ? row->data(0, KeyRole).toInt() : 0;
}

void RunsController::showItems() {
  QTreeWidget &items = *page_.tvItems;
  items.clear();
  const qint32 run = chosenRun();
  page_.butExportRun->setEnabled(run != 0);
  if (run == 0)
    return;
  QList<QTreeWidgetItem *> rows;
  const QList<JournalItem> all = JournalQuery(db_).items(run);
  // Only the first ShownItems recipients become rows. mid returns fewer when the run is smaller.
  for (const JournalItem &i : all.mid(0, ShownItems))
    rows << new QTreeWidgetItem(QStringList{
        QString::number(i.contactId), i.phone, journal_words::itemStateOf(i), QString::number(i.error),
        journal_words::messageOf(i), QString::number(i.parts), stamp(i.stamp)});
  if (all.size() > ShownItems)
    rows << new QTreeWidgetItem(QStringList{QString(), QStringLiteral("+%1").arg(all.size() - ShownItems)});
  items.addTopLevelItems(rows);
}

void RunsController::updateActions() {
  const qint32 run = chosenRun();
  bool canContinue = false, canRetry = false;
  if (run != 0 && !dispatch_.running()) {
    JournalQuery journal(db_);
    // A run is open while it has untried or unknown recipients. Retry is offered only when nothing
    // is open and some were refused. Both stay off with no run, or while a dispatch runs.
    const bool open = journal.untried(run) > 0 || !journal.unknownItems(run).isEmpty();
    canContinue = open;
    canRetry = !open && journal.refused(run) > 0;
  }
  page_.tbContinue->setEnabled(canContinue);
  page_.tbRetry->setEnabled(canRetry);
}

void RunsController::tbContinueClick() {
  const qint32 run = chosenRun();
  if (run == 0 || dispatch_.running())
    return;
  auto choice = journal::UnknownChoice::Leave;
  const QList<JournalItem> unknown = JournalQuery(db_).unknownItems(run);
  if (!unknown.isEmpty()) {
    // A run stopped with many messages in the air has many unknown: the box names the first
    // ones, the recipients list shows them all.
    constexpr int named = 20;
    QStringList phones;
    for (const JournalItem &i : unknown.mid(0, named))
      phones << i.phone;
    QString listed = phones.join(QStringLiteral(", "));
    // The count is the total, not the remainder. For example, 35 unknown shows 20 phones and then
    // ", … (35)".
    if (unknown.size() > named)
      listed += QStringLiteral(", … (%1)").arg(unknown.size());
    const auto texts = language_.texts();
    const int answer = dialogs_.choose(title, GetIniText(texts->stUnknownAsk).arg(listed),
                                       {texts->stSendAgain, texts->stCountSent, texts->stLeaveUnknown});
    // A negative answer means the box closed without a choice, and nothing starts.
    if (answer < 0)
      return;
    // Answer 0, 1 and 2 map to SendAgain, CountSent and Leave. The array must keep the order of
    // the button texts above.
    choice = std::array{journal::UnknownChoice::SendAgain, journal::UnknownChoice::CountSent,
                        journal::UnknownChoice::Leave}[size_t(answer)];
  }
  dispatch_.startRun({RunRequest::Kind::Continue, run, choice});
  // The buttons are evaluated again after the start, using dispatch_.running() as it now stands.
  updateActions();
}

void RunsController::tbRetryClick() {
  const qint32 run = chosenRun();
  if (run == 0 || dispatch_.running())
    return;
  dispatch_.startRun({RunRequest::Kind::RetryRefused, run, journal::UnknownChoice::Leave});
  updateActions();
}

void RunsController::butExportRunClick() {
  const qint32 run = chosenRun();
  if (run == 0)
    return;
  const QString chosen = dialogs_.saveFileName(language_.texts()->stExportRun, QStringLiteral("CSV (*.csv)"),
                                               QStringLiteral("csv"));
  if (chosen.isEmpty())
    return;
  // The export reads every recipient of the run again, not only the rows shown. A write failure
  // throws out of this handler.
  run_items_csv::write(JournalQuery(db_).items(run), csv_export::fileNameFor(chosen));
}
