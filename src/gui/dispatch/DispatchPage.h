#pragma once
// Page 5: the dispatch tool bar, the live summary, the result list and the progress bar,
// the refresh's report, and the journal: the latest runs and the recipients of the chosen
// one.
#include <QProgressBar>
#include <QToolBar>
#include <QTreeWidget>

#include "gui/base/PageBuilder.h"

class DispatchPage : public NotifyingPage {
  Q_OBJECT
public:
  explicit DispatchPage(QWidget *parent = nullptr);

  QToolBar *ToolBar2;
  QToolButton *tbTimer, *tbStart, *tbRefresh, *tbContinue, *tbRetry;
  QLabel *lbRunSummary;
  QLabel *lbRunFigures; // in flight, messages per second, time left
  QPlainTextEdit *mmResult;
  QProgressBar *pbSend;
  QLabel *lbRefreshSummary;
  QTreeWidget *tvRuns;  // one row per run, newest first
  QTreeWidget *tvItems; // the recipients of the run chosen in tvRuns
  QPushButton *butExportRun;
};
