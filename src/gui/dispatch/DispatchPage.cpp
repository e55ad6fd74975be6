/*
 * Builds the dispatch page's widgets and nothing else. A tool bar of five buttons sits above a
 * vertical splitter. Its upper part holds the summary labels, the result memo, the progress bar
 * and the refresh report. Its lower part is the journal: the runs and items trees side by side,
 * with an export button. DispatchController and DispatchTimer drive tbStart, tbTimer, mmResult,
 * pbSend and the labels.
 */
#include "gui/dispatch/DispatchPage.h"

#include <QHeaderView>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Each journal table is flat, with no root decoration, uniform row heights for fast layout, and
// columns sized to their contents.
QTreeWidget *table(QWidget *parent, const QString &name, const QStringList &titles) {
  auto *t = ui::make<QTreeWidget>(parent, name);
  t->setRootIsDecorated(false);
  t->setUniformRowHeights(true);
  t->setHeaderLabels(titles);
  t->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return t;
}

} // namespace

DispatchPage::DispatchPage(QWidget *parent) : NotifyingPage("TS5", parent) {
  const QStyle *s = style();
  ToolBar2 = ui::make<QToolBar>(this, "ToolBar2");
  tbTimer = ui::toolButton(ToolBar2, "tbTimer", "Таймер", s->standardIcon(QStyle::SP_BrowserReload));
  tbStart = ui::toolButton(ToolBar2, "tbStart", "Старт", s->standardIcon(QStyle::SP_MediaPlay));
  tbRefresh =
      ui::toolButton(ToolBar2, "tbRefresh", "Обновить", s->standardIcon(QStyle::SP_DialogApplyButton));
  tbContinue = ui::toolButton(ToolBar2, "tbContinue", "Продолжить", s->standardIcon(QStyle::SP_MediaSeekForward));
  tbRetry = ui::toolButton(ToolBar2, "tbRetry", "Повторить отказы", s->standardIcon(QStyle::SP_BrowserReload));
  // The buttons appear on the tool bar in this order.
  for (QToolButton *b : {tbTimer, tbStart, tbRefresh, tbContinue, tbRetry})
    ToolBar2->addWidget(b);
  // Continue and Retry start disabled, as does butExportRun below; code that is not part of this
  // page has to enable them.
  tbContinue->setEnabled(false);
  tbRetry->setEnabled(false);
  lbRunSummary = ui::label(this, "lbRunSummary", QString());
  lbRunFigures = ui::label(this, "lbRunFigures", QString());
  mmResult = ui::memo(this, "mmResult", true);
  pbSend = ui::make<QProgressBar>(this, "pbSend");
  // The bar starts at 0 in its default range; RunStarted sets the real range.
  pbSend->setValue(0);
  lbRefreshSummary = ui::label(this, "lbRefreshSummary", QString());
  lbRefreshSummary->setWordWrap(true);

  auto *journal = new QWidget(this);
  // Ten column titles; rows have to follow this column order.
  tvRuns = table(journal, "tvRuns",
                 {"Начало", "Канал", "Состояние", "Текст", "Получателей", "Принято", "Отказано", "Неизвестно", "Доставлено",
                  "Отказались"});
  tvItems = table(journal, "tvItems", {"Контакт", "Телефон", "Состояние", "Ошибка", "Номер сообщения", "Частей",
                                       "Время"});
  butExportRun = ui::button(journal, "butExportRun", "Экспорт в CSV...");
  butExportRun->setEnabled(false);
  auto *lists = new QSplitter(Qt::Horizontal, journal);
  lists->addWidget(tvRuns);
  lists->addWidget(tvItems);
  auto *journalLayout = new QVBoxLayout(journal);
  // Zero margins let the nested journal line up with the page's own margins.
  journalLayout->setContentsMargins(0, 0, 0, 0);
  journalLayout->addWidget(lists, 1);
  journalLayout->addWidget(butExportRun, 0, Qt::AlignRight);

  auto *results = new QWidget(this);
  auto *resultsLayout = new QVBoxLayout(results);
  resultsLayout->setContentsMargins(0, 0, 0, 0);
  resultsLayout->addWidget(lbRunSummary);
  resultsLayout->addWidget(lbRunFigures);
  resultsLayout->addWidget(mmResult, 1);
  resultsLayout->addWidget(pbSend);
  resultsLayout->addWidget(lbRefreshSummary);

  auto *split = new QSplitter(Qt::Vertical, this);
  split->addWidget(results);
  split->addWidget(journal);
  // Extra height is split 3 to 2, so the results part gets three fifths of it.
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(ToolBar2);
  layout->addWidget(split, 1);
}
