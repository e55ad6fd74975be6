/*
 * Builds page 4's widgets: a tab widget holding the gateway, modem, SMPP and settings sub-pages,
 * with the test message box under the tabs. The constructor adds the four tabs in the order the
 * index enum expects, puts the GSM and SMPP sub-page widgets into their tab pages, then fills the
 * gateway tab, the settings tab and the test box. No signal is connected in this file; the
 * controls' behaviour comes from whoever holds the public member pointers, such as
 * SettingsController.
 */
#include "gui/sending/SendingPage.h"

#include "dispatch/DispatchWindow.h"
#include "gui/base/FieldNotices.h"
#include "gui/sending/GsmSubPage.h"
#include "gui/sending/SmppSubPage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QVBoxLayout>

// The current tab index is read as the dispatch channel, so the enum and dispatch_channel must
// agree; if either is renumbered, the build stops here instead of sending on the wrong channel.
static_assert(SendingPage::GatewayIndex == dispatch_channel::Gateway &&
              SendingPage::ModemIndex == dispatch_channel::Modem &&
              SendingPage::SmppIndex == dispatch_channel::Smpp);

SendingPage::SendingPage(Dialogs &dialogs, const CurrentLanguage &language, QWidget *parent)
    : NotifyingPage("TS4", parent) {
  // The tab widget comes first because the builders below parent their widgets on its tab pages.
  PCSet = ui::make<QTabWidget>(this, "PCSet");
  TSInter = new NotifyingPage("TSInter");
  TSGSM = new NotifyingPage("TSGSM");
  TSSmpp = new NotifyingPage("TSSmpp");
  TSOptions = new NotifyingPage("TSOptions");
  // addTab hands out indexes 0 to 3 in call order, so these four calls must stay in the order
  // Gateway, Modem, SMPP, Settings to match the enum.
  PCSet->addTab(TSInter, "Интернет-шлюз");
  PCSet->addTab(TSGSM, "Мобильный телефон или GSM-модем");
  PCSet->addTab(TSSmpp, "SMPP");
  PCSet->addTab(TSOptions, "Настройки программы");
  // As stored, the modem sub-page's tab is hidden: the operator cannot select it.
  PCSet->setTabVisible(ModemIndex, false);
  // Each sub-page is parented on its tab page and then set into that page's own vertical layout,
  // so it fills the whole tab.
  gsmPage = new GsmSubPage(dialogs, language, TSGSM);
  auto *modem = new QVBoxLayout(TSGSM);
  modem->addWidget(gsmPage);
  smppPage = new SmppSubPage(dialogs, language, TSSmpp);
  auto *smpp = new QVBoxLayout(TSSmpp);
  smpp->addWidget(smppPage);

  // These run after the tab pages exist, since they build on TSInter and TSOptions.
  // buildTestMessage must run before the final layout, which adds gbxTestMes.
  buildGatewayPage(dialogs, language);
  buildSettingsPage();
  buildTestMessage();

  auto *layout = new QVBoxLayout(this);
  // Stretch factor 1 gives any extra height to the tabs; the test box keeps its own size.
  layout->addWidget(PCSet, 1);
  layout->addWidget(gbxTestMes);
}

// Builds the gateway tab: login and password rows in a form, the save button aligned left, and a
// stretch that holds the rows at the top. The password edit shows no plain text.
void SendingPage::buildGatewayPage(Dialogs &dialogs, const CurrentLanguage &language) {
  lbShLogin = ui::label(TSInter, "lbShLogin", "Логин");
  edLoginSh = ui::edit(TSInter, "edLoginSh");
  lbShPass = ui::label(TSInter, "lbShPass", "Пароль");
  edPassSh = ui::edit(TSInter, "edPassSh");
  edPassSh->setEchoMode(QLineEdit::Password);
  butSaveSh = ui::button(TSInter, "butSaveSh", "Сохранить");
  // As long as the columns they are stored in.
  for (QLineEdit *e : {edLoginSh, edPassSh})
    field_notices::limitLength(dialogs, language.source(), e, 30);
  // Each label is bound to its edit, so the label's mnemonic moves focus to the edit.
  lbShLogin->setBuddy(edLoginSh);
  lbShPass->setBuddy(edPassSh);
  auto *form = new QFormLayout;
  form->addRow(lbShLogin, edLoginSh);
  form->addRow(lbShPass, edPassSh);
  auto *layout = new QVBoxLayout(TSInter);
  layout->addLayout(form);
  layout->addWidget(butSaveSh, 0, Qt::AlignLeft);
  layout->addStretch();
}

// Builds the settings tab on pnlOptions. The log file edit and its browse button start disabled:
// the file name comes from the options row, and the button follows the log checkbox once a
// controller links them.
void SendingPage::buildSettingsPage() {
  pnlOptions = ui::make<QWidget>(TSOptions, "pnlOptions");
  QWidget *gbxOptions = pnlOptions;
  lbLang = ui::label(gbxOptions, "lbLang", "Язык");
  cbxLang = ui::make<QComboBox>(gbxOptions, "cbxLang");
  butApply = ui::button(gbxOptions, "butApply", "Применить");
  dbcbLog = ui::make<DBCheckBox>(gbxOptions, "dbcbLog", "Вести журнал модема");
  dbeLogFile = ui::edit(gbxOptions, "dbeLogFile");
  dbeLogFile->setEnabled(false);
  sbLogFile = ui::toolButton(gbxOptions, "sbLogFile", "...");
  sbLogFile->setEnabled(false);
  lbGsmTime = ui::label(gbxOptions, "lbGsmTime", "Пауза между сообщениями, с");
  DBEdit1 = ui::edit(gbxOptions, "DBEdit1");
  lbInFlight = ui::label(gbxOptions, "lbInFlight", "Сообщений в пути одновременно");
  seInFlight = ui::make<QSpinBox>(gbxOptions, "seInFlight");
  // The in-flight count allows 1 to 256, and 16 is shown until a stored row sets it.
  seInFlight->setRange(1, 256);
  seInFlight->setValue(16);
  lbRateCap = ui::label(gbxOptions, "lbRateCap", "Не больше сообщений в секунду (0 — без ограничения)");
  seRateCap = ui::make<QSpinBox>(gbxOptions, "seRateCap");
  // Zero is the no-limit value, so the range starts at 0.
  seRateCap->setRange(0, 100000);
  lbCountry = ui::label(gbxOptions, "lbCountry", "Страна по умолчанию (код, например RU)");
  edCountry = ui::edit(gbxOptions, "edCountry");
  // Two characters fit a country code such as RU.
  edCountry->setMaxLength(2);
  lbPhoneForm = ui::label(gbxOptions, "lbPhoneForm", "Номер для шлюза");
  cbxPhoneForm = ui::make<QComboBox>(gbxOptions, "cbxPhoneForm");
  // The index is the stored value: 0 keeps numbers as written, 1 sends them in E.164 form.
  cbxPhoneForm->addItems({QStringLiteral("Как записан"), QStringLiteral("E.164 (+79001234567)")});
  lbQuietHours = ui::label(gbxOptions, "lbQuietHours", "Отправлять только между (ЧЧ:ММ)");
  edQuietFrom = ui::edit(gbxOptions, "edQuietFrom");
  edQuietTo = ui::edit(gbxOptions, "edQuietTo");
  // Five characters fit "HH:MM". The placeholder marks an empty edit, which means no limit on that
  // side.
  for (QLineEdit *time : {edQuietFrom, edQuietTo}) {
    time->setMaxLength(5);
    time->setPlaceholderText(QStringLiteral("--:--"));
  }
  lbEmLogin = ui::label(gbxOptions, "lbEmLogin", "Почтовый ящик: логин");
  DBEdit4 = ui::edit(gbxOptions, "DBEdit4");
  lbEmPass = ui::label(gbxOptions, "lbEmPass", "Пароль");
  DBEdit5 = ui::edit(gbxOptions, "DBEdit5");
  DBEdit5->setEchoMode(QLineEdit::Password);
  lbEmPOP = ui::label(gbxOptions, "lbEmPOP", "POP3-сервер");
  DBEdit6 = ui::edit(gbxOptions, "DBEdit6");
  butSave = ui::button(gbxOptions, "butSave", "Сохранить");
  cbGsm = ui::checkBox(gbxOptions, "cbGsm", "Отправка через мобильный телефон или GSM-модем");

  auto *langRow = new QHBoxLayout;
  langRow->addWidget(cbxLang, 1);
  langRow->addWidget(butApply);
  auto *logRow = new QHBoxLayout;
  logRow->addWidget(dbeLogFile, 1);
  logRow->addWidget(sbLogFile);
  // The messages about a field name it by its label.
  for (auto [label, edit] : {std::pair<QLabel *, QWidget *>{lbGsmTime, DBEdit1},
                             {lbInFlight, seInFlight},
                             {lbRateCap, seRateCap},
                             {lbCountry, edCountry},
                             {lbPhoneForm, cbxPhoneForm},
                             {lbQuietHours, edQuietFrom},
                             {lbEmLogin, DBEdit4},
                             {lbEmPass, DBEdit5},
                             {lbEmPOP, DBEdit6}})
    label->setBuddy(edit);
  // In this form the log checkbox is its own row's label, and cbGsm and butSave span the full
  // width.
  auto *form = new QFormLayout(gbxOptions);
  form->addRow(lbLang, langRow);
  form->addRow(dbcbLog, logRow);
  form->addRow(lbGsmTime, DBEdit1);
  form->addRow(lbInFlight, seInFlight);
  form->addRow(lbRateCap, seRateCap);
  form->addRow(lbCountry, edCountry);
  form->addRow(lbPhoneForm, cbxPhoneForm);
  auto *quietRow = new QHBoxLayout;
  quietRow->addWidget(edQuietFrom);
  // The word between the two times is a plain label that is not kept as a member.
  quietRow->addWidget(ui::label(gbxOptions, "lbQuietAnd", "и"));
  quietRow->addWidget(edQuietTo);
  quietRow->addStretch();
  form->addRow(lbQuietHours, quietRow);
  form->addRow(lbEmLogin, DBEdit4);
  form->addRow(lbEmPass, DBEdit5);
  form->addRow(lbEmPOP, DBEdit6);
  form->addRow(cbGsm);
  form->addRow(butSave);
  auto *layout = new QVBoxLayout(TSOptions);
  layout->addWidget(pnlOptions);
  layout->addStretch();
}

// Builds the test message box: phone number, message text capped at 90 pixels of height, and the
// flash checkbox sharing a row with the send button.
void SendingPage::buildTestMessage() {
  gbxTestMes = ui::groupBox(this, "gbxTestMes", "Тестовое сообщение");
  lbNPhone = ui::label(gbxTestMes, "lbNPhone", "Номер телефона");
  mkePhone = ui::edit(gbxTestMes, "mkePhone");
  lbMessage = ui::label(gbxTestMes, "lbMessage", "Сообщение");
  memoSMS = ui::memo(gbxTestMes, "memoSMS");
  memoSMS->setMaximumHeight(90);
  cbFlash = ui::checkBox(gbxTestMes, "cbFlash", "Flash-сообщение");
  butSend = ui::button(gbxTestMes, "butSend", "Отправить");
  auto *form = new QFormLayout(gbxTestMes);
  form->addRow(lbNPhone, mkePhone);
  form->addRow(lbMessage, memoSMS);
  form->addRow(cbFlash, butSend);
}
