#pragma once
// The SMPP sub-page of the sending page: the account of an SMSC (where it is, how the program
// binds to it, how hard it may push) shown from the options row and stored into it by its
// save button, the way the gateway sub-page keeps its login. The boxes are filled from the
// row when the sub-page is first shown and after each save; what is typed and not saved
// stays while the program runs. Runs and the test message read the stored account.
#include "smpp/SmppSettings.h"

#include <QWidget>

class CurrentLanguage;
class DataSet;
class Dialogs;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class SmppSubPage : public QWidget {
  Q_OBJECT
public:
  // language: the texts a refusal or a cut text is told in.
  SmppSubPage(Dialogs &dialogs, const CurrentLanguage &language, QWidget *parent = nullptr);

  // The options row the account is shown from and stored into; null (no database): the
  // boxes show the defaults and the save button stores nothing.
  void setOptions(DataSet *options);

  QLabel *lbSmppHost, *lbSmppPort, *lbSmppSystemId, *lbSmppPassword, *lbSmppSystemType, *lbSmppSource,
      *lbSmppTon, *lbSmppNpi, *lbSmppBind, *lbSmppWindow, *lbSmppRate, *lbSmppEnquire;
  QLineEdit *edSmppHost, *edSmppSystemId, *edSmppPassword, *edSmppSystemType, *edSmppSource;
  QSpinBox *seSmppPort, *seSmppTon, *seSmppNpi, *seSmppWindow, *seSmppRate, *seSmppEnquire;
  QComboBox *cbxSmppBind; // 0 transmitter, 1 transceiver
  QCheckBox *cbSmppTls, *cbSmppReports;
  QPushButton *butSaveSmpp;

  // The account as the boxes hold it.
  SmppSettings settings() const;
  void showSettings(const SmppSettings &settings);
  // The stored account (the defaults without a row) into the boxes.
  void showStored();
  // Stores the boxes into the options row, which ends in browse mode, and commits it; a text
  // the database cannot hold is refused before anything is stored, and a failed store reaches
  // the operator with the row's unsaved changes discarded.
  void butSaveSmppClick();
  // A language replaced the bind list's items: the choice the boxes held shows again.
  void languageApplied();

protected:
  void showEvent(QShowEvent *event) override;

private:
  bool optionsOpen() const;

  Dialogs &dialogs_;
  const CurrentLanguage &language_;
  DataSet *options_ = nullptr;
  bool shown_ = false;                                        // the boxes hold the row, or what was typed
  SmppSettings::Bind bind_ = SmppSettings::Bind::Transceiver; // the bind list's choice
};
