#pragma once
// The refresh button of the dispatch page: wakes the refresh worker for one pass, shows the
// wait cursor while it runs, and at its end, on the window thread, reopens the contact list
// (so the new statuses show), says on the page what the pass did and restores the cursor. A click while a
// pass runs starts nothing.
#include "compose/CurrentLanguage.h"

#include <QObject>
#include <QPointer>

#include <functional>

class ContactListReopen;
class DataSet;
class Dialogs;
class QLabel;
class DispatchPage;
class TRefreshThread;

class RefreshController : public QObject {
  Q_OBJECT
public:
  // contacts: the main grid's contact list (null without a database: nothing to reopen).
  // dialogs: where the wait cursor goes. language: a pass reports in the texts in force
  // when it started.
  RefreshController(DispatchPage &page, TRefreshThread &worker, DataSet *contacts, Dialogs &dialogs,
                    const CurrentLanguage &language, QObject *parent = nullptr);
  ~RefreshController() override;

  void tbRefreshClick();
  bool passRunning() const { return waiting_; }
  // Asked at each click: the modems whose stored status reports the pass reads, none when
  // the list is empty.
  void setModemPorts(std::function<QList<int>()> ports) { modemPorts_ = std::move(ports); }

signals:
  // A pass has ended and its report is shown.
  void refreshed();

private:
  void passEnded();
  Dialogs &dialogs() const { return dialogs_; }

  TRefreshThread &worker_;
  QLabel &summary_; // what the last pass did
  ContactListReopen *reopen_ = nullptr;
  Dialogs &dialogs_;
  const CurrentLanguage &language_;
  SharedLanguage passLanguage_; // of the pass going
  bool waiting_ = false;        // the wait cursor is up for a pass
  std::function<QList<int>()> modemPorts_;
};
