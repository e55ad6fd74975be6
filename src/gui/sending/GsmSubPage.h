#pragma once
// The GSM sub-page of the sending page: the port choice, the search button and the serial
// settings dialog. The port list and the search live in PortChoice; both run off the window
// thread, under the wait cursor, and Esc cancels them.
#include "gsm/LongTextMode.h"
#include "gsm/PortChoice.h"

#include <QWidget>

class BackgroundJob;
class CurrentLanguage;
class DataSet;
class Dialogs;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class GsmSubPage : public QWidget {
  Q_OBJECT
public:
  // language: the texts in force when a list or search starts.
  GsmSubPage(Dialogs &dialogs, const CurrentLanguage &language, QWidget *parent = nullptr);

  // The options row (log file name, serial settings); without one the search writes no log
  // and the port settings dialog stores nothing.
  // The long-text choice shows as stored there.
  void setOptions(DataSet *options);

  QGroupBox *gbxOptions;
  QLabel *lbCOM;
  QComboBox *cbxCOM;
  QPushButton *butRefresh, *butAuto, *butPort;
  QCheckBox *cbJoined;  // long texts as one message on the phone (LONGTEXTS)
  QCheckBox *cbReports; // the network is asked for status reports (GSMREPORTS)
  // Further modems of a run, beside the port chosen above ("COM5, COM7"); not stored.
  QLabel *lbMorePorts;
  QLineEdit *edMorePorts;

  // 0: automatic search; n: COMn; -1: no item selected (a dispatch then cannot start).
  int selectedPortNumber() const;
  // The further modems' COM numbers; none when the box is empty. Throws PortListError for an
  // item that is not a port.
  QList<int> morePortNumbers() const;
  // Selects "COM" + n after a search elsewhere; no item when the list has none.
  void selectPort(int n);

  // Lists the present ports again; the list changes once they are looked at.
  void GetListPorts();
  void TSGSMShow();
  void butRefreshClick();
  void cbxCOMChange(int index);
  // Starts the search; its failure goes to the general error report.
  void butAutoClick();
  void butPortClick();
  // Stores the long-text choice in the options row; a refused store is reported and the box
  // shows what is stored.
  void cbJoinedClick(bool checked);
  LongTextMode longTextMode() const;
  // Stores the status-report choice in the options row, as cbJoinedClick does.
  void cbReportsClick(bool checked);
  bool statusReports() const;
  // A port list or search is going.
  bool working() const;

signals:
  // A port list or search has ended: shown, reported or cancelled.
  void workEnded();
  // The operator changed the long-text choice, or it was read from a new options row.
  void longTextModeChanged(LongTextMode mode);

protected:
  void showEvent(QShowEvent *event) override;

private:
  void showChoice();
  void showLongTextMode();
  void storeChoice(DataSet &options, const QString &field, const QVariant &value);
  void searchEnded();
  Dialogs &dialogs_;
  const CurrentLanguage &language_;
  PortChoice choice_;
  DataSet *options_ = nullptr;
  BackgroundJob *jobs_;
  bool searching_ = false; // the search button is off until the search ends
};
