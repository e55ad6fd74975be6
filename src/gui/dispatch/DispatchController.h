#pragma once
// The dispatch page's start button and the run it starts on the dispatch worker. The run
// reads the window's state and shows its start, each recipient's line and its end through
// this controller, each as a call onto the window thread that the worker waits for.
//
// The start button starts a run; while one goes it asks it to stop (the recipient in hand is
// finished first); while the timer is armed it disarms the timer instead. Closing the main
// window during a run asks the run to stop and closes once the run has ended.
#include "compose/CurrentLanguage.h"
#include "dispatch/DispatchRun.h"
#include "dispatch/DispatchWindow.h"
#include "dispatch/RunPace.h"
#include "gui/dispatch/StartButton.h"
#include "gui/dispatch/WindowThreadCall.h"

#include <QObject>
#include <QString>

#include <atomic>

class ArmedTimer;
class Dialogs;
class DispatchPage;
class GsmSubPage;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class RecipientSelection;
class TDModule;
class TSmsThread;

// The pieces of the sending and message pages a run reads.
struct DispatchInputs {
  QTabWidget *PCSet;    // the current sub-page chooses the channel
  GsmSubPage *gsm;      // its port list (cbxCOM)
  QLineEdit *edLoginSh; // gateway account, read for each recipient
  QLineEdit *edPassSh;
  QPlainTextEdit *mmTemplate;
  QCheckBox *cbFlashAll; // read for each recipient
  QCheckBox *cbTranslit;
};

class DispatchController : public QObject, private DispatchWindow {
  Q_OBJECT
public:
  // statusPanel: the status bar's second panel. timer may be null (no timer to disarm).
  // dialogs: the wait cursor during a run and the messages at its end. language: the set in
  // force when a run starts gives that run's messages and every text it shows.
  DispatchController(DispatchPage &page, QLabel &statusPanel, const DispatchInputs &inputs,
                     const RecipientSelection &selection, TDModule &data, TSmsThread &thread,
                     Dialogs &dialogs, const CurrentLanguage &language, ArmedTimer *timer,
                     QObject *parent = nullptr);
  // Waits for a run still going (asked to stop) so that the worker never waits for a window
  // that is gone.
  ~DispatchController() override;

  void setArmedTimer(ArmedTimer *timer) { timer_ = timer; }
  // The start button's faces, shared with the timer.
  StartButton &startButton() { return startButton_; }
  DispatchRun &run() { return run_; }

  void tbStartClick();
  // Wakes the worker for one run, as the start button does (a new run unless request says
  // otherwise); false when a run is going.
  bool startRun(const RunRequest &request = {});
  bool running() const;
  // The main window is about to close: true when it may; during a run false, the run is
  // asked to stop and closeReady() follows its end.
  bool mayClose();

signals:
  // A run has ended and its end (and any error) has been shown.
  void runEnded();
  void closeReady();

private:
  void setBusy(bool on) override;
  void reopenContacts() override;
  RunInputs runInputs() override;
  RecipientInputs recipientInputs() override;
  void RunStarted(int messageCount, const RunCounts &counts) override;
  void RecipientsDone(const QStringList &resultLines, const RunCounts &counts) override;
  void showCounts(const RunCounts &counts);
  void RunFinished(const RunEnd &end) override;
  // The page says until when the run waits for the sending window.
  void WaitingForWindow(const QDateTime &until) override;

  void jobEnded();

  DispatchPage &page_;
  QLabel &statusPanel_;
  DispatchInputs inputs_;
  const RecipientSelection &selection_;
  TDModule &data_;
  TSmsThread &thread_;
  Dialogs &dialogs_;
  const CurrentLanguage &language_;
  SharedLanguage runLanguage_; // of the run going or last gone; on the window thread
  ArmedTimer *timer_;
  StartButton startButton_;
  DispatchRun run_;
  WindowCalls calls_{*this}; // the run's calls onto the window thread
  RunPace pace_;             // on the window thread
  int messageCount_ = 0;     // of the run going
  bool busy_ = false;
  bool closing_ = false;
  QString pendingError_;
};
