/*
 * Builds a form for one SMPP account and moves an SmppSettings value between its boxes and the
 * options row. settings() reads the boxes into a value, and showSettings() writes one back.
 * showStored() reads the current row through smppSettingsOf, or shows default settings when there
 * is no open row with a current record. Loading waits until the page is shown: setOptions clears
 * shown_, and showEvent refills only while shown_ is false, so unsaved typing survives hiding and
 * showing the page. Saving checks each text field, writes the columns through OptionsRow and
 * reloads the boxes from the row.
 */
#include "gui/sending/SmppSubPage.h"

#include "compose/CurrentLanguage.h"
#include "data/DataSet.h"
#include "data/OptionsRow.h"
#include "dispatch/SettingsRow.h"
#include "gui/base/FieldNotices.h"
#include "gui/base/Guarded.h"
#include "gui/base/PageBuilder.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The longest texts SMPP 3.4 carries in a bind and a submit_sm, as the columns hold them.
constexpr int hostLength = 255;
constexpr int systemIdLength = 15;
constexpr int passwordLength = 8;
constexpr int systemTypeLength = 12;
constexpr int sourceLength = 20;

// Makes a named spin box limited to low..high. QSpinBox clamps any value set outside that range,
// so a stored out-of-range number shows as the nearest bound.
QSpinBox *spinBox(QWidget *parent, const QString &name, int low, int high) {
  auto *box = ui::make<QSpinBox>(parent, name);
  box->setRange(low, high);
  return box;
}
} // namespace

SmppSubPage::SmppSubPage(Dialogs &dialogs, const CurrentLanguage &language, QWidget *parent)
    : QWidget(parent), dialogs_(dialogs), language_(language) {
  setObjectName(QStringLiteral("pnlSmpp"));
  lbSmppHost = ui::label(this, "lbSmppHost", QStringLiteral(u"Адрес SMSC:"));
  edSmppHost = ui::edit(this, "edSmppHost");
  edSmppHost->setPlaceholderText(QStringLiteral("smsc.example.com"));
  lbSmppPort = ui::label(this, "lbSmppPort", QStringLiteral(u"Порт:"));
  // The port starts at 1, so a stored 0 would show as 1.
  seSmppPort = spinBox(this, "seSmppPort", 1, 65535);
  lbSmppSystemId = ui::label(this, "lbSmppSystemId", QStringLiteral(u"Логин (system_id):"));
  edSmppSystemId = ui::edit(this, "edSmppSystemId");
  lbSmppPassword = ui::label(this, "lbSmppPassword", QStringLiteral(u"Пароль:"));
  edSmppPassword = ui::edit(this, "edSmppPassword");
  edSmppPassword->setEchoMode(QLineEdit::Password);
  lbSmppSystemType = ui::label(this, "lbSmppSystemType", QStringLiteral(u"Тип системы (system_type):"));
  edSmppSystemType = ui::edit(this, "edSmppSystemType");
  lbSmppSource = ui::label(this, "lbSmppSource", QStringLiteral(u"Адрес отправителя:"));
  edSmppSource = ui::edit(this, "edSmppSource");
  lbSmppTon = ui::label(this, "lbSmppTon", QStringLiteral(u"TON отправителя:"));
  seSmppTon = spinBox(this, "seSmppTon", 0, smppLimits::maxTon);
  lbSmppNpi = ui::label(this, "lbSmppNpi", QStringLiteral(u"NPI отправителя:"));
  seSmppNpi = spinBox(this, "seSmppNpi", 0, smppLimits::maxNpi);
  lbSmppBind = ui::label(this, "lbSmppBind", QStringLiteral(u"Подключаться как:"));
  cbxSmppBind = ui::make<QComboBox>(this, "cbxSmppBind");
  // The item order is fixed: index 0 means Transmitter and index 1 means Transceiver, both in the
  // activated handler and in languageApplied.
  cbxSmppBind->addItems({QStringLiteral(u"Передатчик (только отправка)"),
                         QStringLiteral(u"Приёмопередатчик (отправка и отчёты)")});
  lbSmppWindow = ui::label(this, "lbSmppWindow", QStringLiteral(u"Запросов в пути одновременно (окно):"));
  // The window starts at 1, so at least one request can always be in flight.
  seSmppWindow = spinBox(this, "seSmppWindow", 1, smppLimits::maxWindow);
  lbSmppRate =
      ui::label(this, "lbSmppRate", QStringLiteral(u"Не больше сообщений в секунду (0 — без ограничения):"));
  // Only the rate may be 0, which its label gives as no limit.
  seSmppRate = spinBox(this, "seSmppRate", 0, smppLimits::maxPerSecond);
  lbSmppEnquire =
      ui::label(this, "lbSmppEnquire", QStringLiteral(u"Секунд тишины до проверки связи (enquire_link):"));
  // At least one second of silence must pass before an enquire_link check.
  seSmppEnquire = spinBox(this, "seSmppEnquire", 1, smppLimits::maxEnquireSeconds);
  cbSmppTls = ui::checkBox(this, "cbSmppTls", QStringLiteral(u"Шифрованное соединение (TLS)"));
  cbSmppReports = ui::checkBox(this, "cbSmppReports", QStringLiteral(u"Запрашивать отчёты о доставке"));
  butSaveSmpp = ui::button(this, "butSaveSmpp", QStringLiteral(u"Сохранить"));

  // As long as the columns they are stored in; a longer text is cut and the operator told.
  const std::pair<QLineEdit *, int> lengths[] = {{edSmppHost, hostLength},
                                                 {edSmppSystemId, systemIdLength},
                                                 {edSmppPassword, passwordLength},
                                                 {edSmppSystemType, systemTypeLength},
                                                 {edSmppSource, sourceLength}};
  // Each edit is capped at its column width; for example, a 20-character system_id keeps its first
  // 15.
  for (const auto &[edit, length] : lengths)
    field_notices::limitLength(dialogs_, language_.source(), edit, length);

  auto *form = new QFormLayout;
  const std::pair<QLabel *, QWidget *> rows[] = {{lbSmppHost, edSmppHost},
                                                 {lbSmppPort, seSmppPort},
                                                 {lbSmppSystemId, edSmppSystemId},
                                                 {lbSmppPassword, edSmppPassword},
                                                 {lbSmppSystemType, edSmppSystemType},
                                                 {lbSmppSource, edSmppSource},
                                                 {lbSmppTon, seSmppTon},
                                                 {lbSmppNpi, seSmppNpi},
                                                 {lbSmppBind, cbxSmppBind},
                                                 {lbSmppWindow, seSmppWindow},
                                                 {lbSmppRate, seSmppRate},
                                                 {lbSmppEnquire, seSmppEnquire}};
  for (const auto &[label, control] : rows) {
    label->setBuddy(control); // the messages about a field name it by its label
    form->addRow(label, control);
  }
  // The two check boxes take whole rows without labels.
  form->addRow(cbSmppTls);
  form->addRow(cbSmppReports);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(butSaveSmpp, 0, Qt::AlignLeft);
  layout->addStretch();

  // Defaults fill the boxes at construction, so the form is never blank before a row is set. This
  // call also sets bind_ and the combo index through languageApplied.
  showSettings(SmppSettings());
  // activated fires only on the operator's own choice, not on setCurrentIndex. So bind_ records
  // what was picked, and languageApplied can set the index without feeding back into bind_.
  connect(cbxSmppBind, &QComboBox::activated, this, [this](int index) {
    bind_ = index == 0 ? SmppSettings::Bind::Transmitter : SmppSettings::Bind::Transceiver;
  });
  connectGuarded(dialogs_, butSaveSmpp, &QPushButton::clicked, this, &SmppSubPage::butSaveSmppClick);
}

// A new row makes the boxes stale. They refill now if the page is visible, and otherwise on the
// next show. A null row shows the defaults.
void SmppSubPage::setOptions(DataSet *options) {
  options_ = options;
  shown_ = false;
  if (isVisible())
    showStored();
}

// A row counts only when the set is open and on a record; a negative currentRow means no record,
// and the defaults are shown.
bool SmppSubPage::optionsOpen() const {
  return options_ && options_->isOpen() && options_->currentRow() >= 0;
}

// Only the host and the source address are trimmed. The system_id, the password and the
// system_type are taken exactly as typed, spaces included.
SmppSettings SmppSubPage::settings() const {
  SmppSettings s;
  s.host = edSmppHost->text().trimmed();
  s.port = seSmppPort->value();
  s.systemId = edSmppSystemId->text();
  s.password = edSmppPassword->text();
  s.systemType = edSmppSystemType->text();
  s.sourceAddress = edSmppSource->text().trimmed();
  s.sourceTon = seSmppTon->value();
  s.sourceNpi = seSmppNpi->value();
  // The bind is taken from bind_ rather than the combo index, because a language change can
  // replace the combo's items.
  s.bind = bind_;
  s.window = seSmppWindow->value();
  s.maxPerSecond = seSmppRate->value();
  s.enquireLinkSeconds = seSmppEnquire->value();
  s.tls = cbSmppTls->isChecked();
  s.reports = cbSmppReports->isChecked();
  return s;
}

void SmppSubPage::showSettings(const SmppSettings &s) {
  edSmppHost->setText(s.host);
  seSmppPort->setValue(s.port);
  edSmppSystemId->setText(s.systemId);
  edSmppPassword->setText(s.password);
  edSmppSystemType->setText(s.systemType);
  edSmppSource->setText(s.sourceAddress);
  seSmppTon->setValue(s.sourceTon);
  seSmppNpi->setValue(s.sourceNpi);
  bind_ = s.bind;
  // bind_ is set before languageApplied so that the combo selects the matching index.
  languageApplied();
  seSmppWindow->setValue(s.window);
  seSmppRate->setValue(s.maxPerSecond);
  seSmppEnquire->setValue(s.enquireLinkSeconds);
  cbSmppTls->setChecked(s.tls);
  cbSmppReports->setChecked(s.reports);
}

void SmppSubPage::showStored() {
  // shown_ is set first, so a later showEvent does not reload the row over the operator's typing.
  shown_ = true;
  const DataSet *options = optionsOpen() ? options_ : nullptr;
  showSettings(options ? smppSettingsOf([options](const QString &column) { return options->value(column); })
                       : SmppSettings());
}

void SmppSubPage::languageApplied() {
  // Transmitter maps to index 0, and any other bind maps to 1.
  cbxSmppBind->setCurrentIndex(bind_ == SmppSettings::Bind::Transmitter ? 0 : 1);
}

void SmppSubPage::butSaveSmppClick() {
  // Without an open set the click does nothing, and the boxes keep their text.
  if (!options_ || !options_->isOpen())
    return;
  // The texts are fetched once, so every check in this click speaks in the same language.
  const auto texts = language_.texts();
  const std::pair<QLabel *, QLineEdit *> texted[] = {{lbSmppHost, edSmppHost},
                                                     {lbSmppSystemId, edSmppSystemId},
                                                     {lbSmppPassword, edSmppPassword},
                                                     {lbSmppSystemType, edSmppSystemType},
                                                     {lbSmppSource, edSmppSource}};
  // Fields are checked in form order, and the first refusal ends the save, so at most one refusal
  // is shown per click.
  for (const auto &[label, edit] : texted)
    if (field_notices::refuseUnstorable(dialogs_, *texts, field_notices::captionOf(label), edit->text()))
      return; // nothing stored; the boxes keep what was typed
  // The values are read from the boxes at click time. showStored then reloads from the row, so the
  // boxes show what the row now holds, trimmed texts included.
  OptionsRow(*options_).saveColumns(smppColumnValues(settings()));
  showStored();
}

void SmppSubPage::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // The row fills the boxes only on the first show after construction or after setOptions.
  if (!shown_)
    showStored();
}
