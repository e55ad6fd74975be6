#pragma once
// The journal on the dispatch page: the latest runs with their counts, the recipients of the
// chosen run and their export, and the two ways of taking a run up again. "Continue" sends
// to the chosen run's recipients never tried; its unknown recipients (in flight when the
// program died) are listed first and the operator decides: send again, count as sent, or
// leave them. "Send again to the refused" starts a new run to the refused recipients of a
// run that has nothing left to continue. Neither is ever done without the operator.
#include <QObject>

class Attachment;
class CurrentLanguage;
class Dialogs;
class DispatchController;
class DispatchPage;

class RunsController : public QObject {
  Q_OBJECT
public:
  // Turns the runs whose program died into interrupted ones, then lists the journal.
  RunsController(DispatchPage &page, Attachment &db, DispatchController &dispatch, Dialogs &dialogs,
                 const CurrentLanguage &language, QObject *parent = nullptr);

  // Reads the journal again and chooses run (0: the newest).
  void reload(qint32 run = 0);
  qint32 chosenRun() const;

  void tbContinueClick();
  void tbRetryClick();
  void butExportRunClick();

private:
  void showItems();
  void updateActions();

  DispatchPage &page_;
  Attachment &db_;
  DispatchController &dispatch_;
  Dialogs &dialogs_;
  const CurrentLanguage &language_;
};
