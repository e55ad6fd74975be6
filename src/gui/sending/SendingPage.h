#pragma once
// Page 4: the sending method (gateway, modem or SMPP sub-page), the program settings and the test message.
#include <QTabWidget>

#include "gui/base/DBCheckBox.h"
#include "gui/base/PageBuilder.h"

class CurrentLanguage;
class Dialogs;
class QComboBox;
class QSpinBox;
class GsmSubPage;
class SmppSubPage;

class SendingPage : public NotifyingPage {
  Q_OBJECT
public:
  // dialogs: what the page's edits tell the operator through, in the texts of language.
  SendingPage(Dialogs &dialogs, const CurrentLanguage &language, QWidget *parent = nullptr);

  // Sub-page indexes of PCSet; the current index is the channel (dispatch_channel): the
  // settings sub-page, last, has none.
  enum { GatewayIndex = 0, ModemIndex = 1, SmppIndex = 2, SettingsIndex = 3 };
  // The sub-pages whose index is a channel, where the test message box shows.
  static bool isChannel(int index) { return index >= GatewayIndex && index <= SmppIndex; }

  QTabWidget *PCSet;
  NotifyingPage *TSInter, *TSGSM, *TSSmpp, *TSOptions;

  // Gateway sub-page
  QLabel *lbShLogin, *lbShPass;
  QLineEdit *edLoginSh, *edPassSh;
  QPushButton *butSaveSh;

  // Modem sub-page: the serial port choice
  GsmSubPage *gsmPage;

  // SMPP sub-page: the account of an SMSC
  SmppSubPage *smppPage;

  // Settings sub-page
  QWidget *pnlOptions;
  QCheckBox *cbGsm; // offers the modem sub-page (kyv.ini [params] GSM)
  QLabel *lbLang, *lbGsmTime, *lbInFlight, *lbRateCap, *lbEmLogin, *lbEmPass, *lbEmPOP;
  QSpinBox *seInFlight, *seRateCap; // the sending limits, INFLIGHT and RATECAP
  // How numbers are read: the default country (COUNTRY) and the gateway's form (PHONEFORM)
  QLabel *lbCountry, *lbPhoneForm;
  QLineEdit *edCountry;
  QComboBox *cbxPhoneForm; // 0: as stored, 1: E.164
  // The sending window of the quiet hours (QUIETFROM, QUIETTO); both empty: none
  QLabel *lbQuietHours;
  QLineEdit *edQuietFrom, *edQuietTo;
  QComboBox *cbxLang;
  QPushButton *butApply, *butSave;
  DBCheckBox *dbcbLog;
  QLineEdit *dbeLogFile, *DBEdit1, *DBEdit4, *DBEdit5, *DBEdit6;
  QToolButton *sbLogFile;

  // Test message
  QGroupBox *gbxTestMes;
  QLabel *lbNPhone, *lbMessage;
  QLineEdit *mkePhone;
  QPlainTextEdit *memoSMS;
  QCheckBox *cbFlash;
  QPushButton *butSend;

private:
  void buildGatewayPage(Dialogs &dialogs, const CurrentLanguage &language);
  void buildSettingsPage();
  void buildTestMessage();
};
