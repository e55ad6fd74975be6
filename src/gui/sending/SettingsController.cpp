/*
 * Links page 4's controls to the options row of the data module. Operator edits go through
 * edited() into the row, which is put in edit mode; row changes come back through showRow(). A
 * showing_ flag stops each path from feeding the other. Showing page 4 or its settings tab enters
 * edit mode; hiding either leaves it, unless a pending text cannot be encoded in CP1251, in which
 * case the row stays pending and the refusal is shown once per field and text. Without a data
 * module row_ stays null: showRow and edited do nothing, and the buttons' row() throws.
 */
#include "gui/sending/SettingsController.h"

#include "common/AppPaths.h"
#include "common/Cp1251.h"
#include "common/Dialogs.h"
#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"
#include "data/QuietHours.h"
#include "data/SendingLimits.h"
#include "data/TDModule.h"
#include "gui/base/FieldNotices.h"
#include "gui/base/Guarded.h"
#include "gui/base/Language.h"
#include "gui/sending/SendingPage.h"
#include "gui/sending/SmppSubPage.h"
#include "numbers/PhoneNumbers.h"

#include <QComboBox>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QSpinBox>

namespace {
// The pause takes the characters of an integer only: an optional sign and digits, few
// enough that any value fits the column.
const QRegularExpression pauseCharacters(QStringLiteral("[+-]?[0-9]{0,9}"));
} // namespace

SettingsController::SettingsController(SendingPage *page, QWidget *window, TDModule *data, Dialogs &dialogs,
                                       CurrentLanguage &language, QObject *parent)
    : QObject(parent), page_(page), window_(window), data_(data), dialogs_(dialogs), language_(language) {
  // row_ exists only with a data module. Each later method either tests row_ or reaches it through
  // row(), which throws.
  if (data_)
    row_ = std::make_unique<OptionsRow>(data_->IBOptions);
  // The validator is parented on the edit, which owns it.
  page_->DBEdit1->setValidator(new QRegularExpressionValidator(pauseCharacters, page_->DBEdit1));

  connectGuarded(dialogs_, page_, &NotifyingPage::shown, this, &SettingsController::TS4Show);
  connectGuarded(dialogs_, page_, &NotifyingPage::hidden, this, &SettingsController::TS4Hide);
  connectGuarded(dialogs_, page_->TSOptions, &NotifyingPage::shown, this, &SettingsController::TSOptionsShow);
  connectGuarded(dialogs_, page_->TSOptions, &NotifyingPage::hidden, this,
                 &SettingsController::TSOptionsHide);
  connectGuarded(dialogs_, page_->TSInter, &NotifyingPage::shown, this, &SettingsController::TSInterShow);
  connectGuarded(dialogs_, page_->butSaveSh, &QPushButton::clicked, this,
                 &SettingsController::butSaveShClick);
  connectGuarded(dialogs_, page_->butSave, &QPushButton::clicked, this, &SettingsController::butSaveClick);
  connectGuarded(dialogs_, page_->sbLogFile, &QToolButton::clicked, this,
                 &SettingsController::sbLogFileClick);
  connectGuarded(dialogs_, page_->butApply, &QPushButton::clicked, this, &SettingsController::butApplyClick);
  // This is a plain connection to toggled, which fires for operator clicks and for setChecked in
  // showRow alike, so the browse button always follows the box. GSMLOG is stored only from
  // clicked, which only the operator fires.
  connect(page_->dbcbLog, &QCheckBox::toggled, this, &SettingsController::dbcbLogClick);
  connectGuarded(dialogs_, page_->dbcbLog, &QCheckBox::clicked, this,
                 [this](bool ticked) { edited(QStringLiteral("GSMLOG"), ticked ? 1 : 0); });
  // Text the validator lets through but that is not yet a number, such as "" or "-", stores NULL;
  // "+12" stores 12.
  connectGuarded(dialogs_, page_->DBEdit1, &QLineEdit::textEdited, this, [this](const QString &text) {
    bool ok = false;
    const int pause = text.toInt(&ok);
    edited(QStringLiteral("GSMTIME"), ok ? QVariant(pause) : QVariant());
  });
  const std::pair<QSpinBox *, QString> numberFields[] = {{page_->seInFlight, "INFLIGHT"},
                                                         {page_->seRateCap, "RATECAP"}};
  // valueChanged also fires when showRow sets the boxes, but edited ignores it while showing_ is
  // set.
  for (const auto &[box, field] : numberFields)
    connectGuarded(dialogs_, box, &QSpinBox::valueChanged, this,
                   [this, field](int value) { edited(field, value); });
  // An empty country stands for the system's: the edit shows which that is.
  page_->edCountry->setPlaceholderText(PhoneNumbers::defaultRegion());
  // For example, " ru " is stored as "RU"; blank text stores NULL, which the placeholder shows as
  // the system's region.
  connectGuarded(dialogs_, page_->edCountry, &QLineEdit::textEdited, this, [this](const QString &text) {
    const QString code = text.trimmed().toUpper();
    edited(QStringLiteral("COUNTRY"), code.isEmpty() ? QVariant() : QVariant(code));
  });
  // activated fires only on the operator's choice, not on setCurrentIndex in showRow.
  connectGuarded(dialogs_, page_->cbxPhoneForm, &QComboBox::activated, this,
                 [this](int index) { edited(QStringLiteral("PHONEFORM"), index); });
  const std::pair<QLineEdit *, QString> textFields[] = {
      {page_->DBEdit4, "EMLOGIN"}, {page_->DBEdit5, "EMPASS"}, {page_->DBEdit6, "EMPOP"}};
  for (const auto &[edit, field] : textFields)
    connectGuarded(dialogs_, edit, &QLineEdit::textEdited, this,
                   [this, field](const QString &text) { edited(field, text); });
  // A time is stored as "HH:MM" once it reads as one; until then (and when emptied) the
  // column is empty, which means no quiet hours.
  const std::pair<QLineEdit *, QString> timeFields[] = {{page_->edQuietFrom, "QUIETFROM"},
                                                        {page_->edQuietTo, "QUIETTO"}};
  for (const auto &[edit, field] : timeFields)
    connectGuarded(dialogs_, edit, &QLineEdit::textEdited, this, [this, field](const QString &text) {
      const QTime time = QuietHours::timeOf(text);
      edited(field, time.isValid() ? QVariant(time.toString(QStringLiteral("HH:mm"))) : QVariant());
    });

  // Any reset, state change, move or change of the row redraws the controls. Signals raised while
  // showRow or edited run are dropped by the showing_ check.
  if (data_) {
    DataSet &options = data_->IBOptions;
    connect(&options, &DataSet::reset, this, &SettingsController::showRow);
    connect(&options, &DataSet::stateChanged, this, &SettingsController::showRow);
    connect(&options, &DataSet::currentRowChanged, this, &SettingsController::showRow);
    connect(&options, &DataSet::rowChanged, this, &SettingsController::showRow);
    // Fills the controls from the row as it is at construction.
    showRow();
  }
}

// Used by the button handlers only; without a database it throws AppError instead of acting.
OptionsRow &SettingsController::row() {
  if (!row_)
    throw AppError(QStringLiteral("The contact database is not open."));
  return *row_;
}

void SettingsController::showRow() {
  if (showing_ || !row_)
    return;
  // Set before any control is written, so the change signals those writes raise are ignored by
  // edited(), and a redraw cannot nest. The scope guard clears the flag even if a setter throws.
  showing_ = true;
  const auto done = qScopeGuard([this] { showing_ = false; });
  const DataSet &options = row_->dataSet();
  auto text = [&](const char *field) { return options.value(QString::fromLatin1(field)).toString(); };
  // Only a stored 1 ticks the box; 0 or NULL leaves it clear.
  page_->dbcbLog->setChecked(options.value(QStringLiteral("GSMLOG")).toInt() == 1);
  page_->dbeLogFile->setText(text("LOGFILE"));
  page_->DBEdit1->setText(text("GSMTIME"));
  // A NULL limit (a row from before the limits) shows the default it stands for.
  const SendingLimits defaults;
  const std::pair<QSpinBox *, std::pair<const char *, int>> numbers[] = {
      {page_->seInFlight, {"INFLIGHT", defaults.inFlight}},
      {page_->seRateCap, {"RATECAP", defaults.rateCap}}};
  for (const auto &[box, stored] : numbers) {
    const QVariant value = options.value(QString::fromLatin1(stored.first));
    box->setValue(value.isNull() ? stored.second : value.toInt());
  }
  page_->edCountry->setText(text("COUNTRY"));
  // Any stored value but 1, NULL included, shows as index 0.
  page_->cbxPhoneForm->setCurrentIndex(options.value(QStringLiteral("PHONEFORM")).toInt() == 1 ? 1 : 0);
  page_->edQuietFrom->setText(text("QUIETFROM"));
  page_->edQuietTo->setText(text("QUIETTO"));
  page_->DBEdit4->setText(text("EMLOGIN"));
  page_->DBEdit5->setText(text("EMPASS"));
  page_->DBEdit6->setText(text("EMPOP"));
  const std::pair<QLineEdit *, const char *> limits[] = {
      {page_->DBEdit4, "EMLOGIN"}, {page_->DBEdit5, "EMPASS"}, {page_->DBEdit6, "EMPOP"}};
  // The length limits are reapplied on each redraw, and only when the row is open and the column
  // reports a positive length.
  for (const auto &[edit, field] : limits)
    if (const int length = options.isOpen() ? options.fieldLength(QString::fromLatin1(field)) : 0; length > 0)
      field_notices::limitLength(dialogs_, language_.source(), edit, length);
  // Called directly because setChecked to an unchanged state emits no toggled, and the browse
  // button must still match the box.
  dbcbLogClick();
}

void SettingsController::edited(const QString &field, const QVariant &value) {
  if (showing_ || !row_)
    return;
  DataSet &options = row_->dataSet();
  if (!options.isOpen())
    return;
  // The operator's text stays as typed: neither entering edit mode nor the new value (an
  // unfinished "-" reads as empty) is shown back into the controls.
  showing_ = true;
  const auto done = qScopeGuard([this] { showing_ = false; });
  // edit() is called only once per editing session; later edits just set values.
  if (!options.isEditing())
    options.edit();
  options.setValue(field, value);
  // Any edit makes the next refusal be told again, even if it repeats the last one.
  refused_.clear();
}

// The texts are checked in the order listed, and the first field that cannot be encoded decides.
// The refusal key is field name, newline, text (for example "EMPOP" plus the typed server). A key
// equal to the last one told returns true silently.
bool SettingsController::refuseUnstorableRow() {
  if (!row_ || !row_->pending())
    return false;
  const DataSet &options = row_->dataSet();
  const std::pair<const char *, QString> fields[] = {
      {"EMLOGIN", field_notices::captionOf(page_->lbEmLogin)},
      {"EMPASS", field_notices::captionOf(page_->lbEmPass)},
      {"EMPOP", field_notices::captionOf(page_->lbEmPOP)},
      {"LOGFILE", page_->dbcbLog->text()},
  };
  for (const auto &[field, caption] : fields) {
    const QString text = options.value(QString::fromLatin1(field)).toString();
    if (cp1251::canEncode(text))
      continue;
    const QString refusal = QString::fromLatin1(field) + u'\n' + text;
    if (refusal != refused_)
      field_notices::refuseUnstorable(dialogs_, language_.set()->texts, caption, text);
    refused_ = refusal;
    return true;
  }
  refused_.clear();
  return false;
}

void SettingsController::TS4Show() {
  if (row_)
    row_->enterEdit();
}

// Leaving page 4 hides both the settings tab and the page, so this runs twice; refused_ keeps the
// second run quiet, and the row is left only when nothing is refused.
void SettingsController::TS4Hide() {
  if (row_ && !refuseUnstorableRow())
    row_->leave();
}

// Switching to and from the settings tab enters and leaves edit mode the same way showing the page
// does.
void SettingsController::TSOptionsShow() {
  TS4Show();
}

void SettingsController::TSOptionsHide() {
  TS4Hide();
}

// The gateway edits are filled from SHLOGIN and SHPASSWORD only while both are empty, so text
// typed but not saved survives a tab switch.
void SettingsController::TSInterShow() {
  if (!page_->edLoginSh->text().isEmpty() || !page_->edPassSh->text().isEmpty() || !row_)
    return;
  const DataSet &options = row_->dataSet();
  page_->edLoginSh->setText(options.value(QStringLiteral("SHLOGIN")).toString());
  page_->edPassSh->setText(options.value(QStringLiteral("SHPASSWORD")).toString());
}

void SettingsController::butSaveShClick() {
  // Refused before the row is touched: the edits keep what was typed.
  const auto texts = language_.texts();
  // The login is checked first; a refusal of either text ends the click before anything is saved.
  if (field_notices::refuseUnstorable(dialogs_, *texts, field_notices::captionOf(page_->lbShLogin),
                                      page_->edLoginSh->text()) ||
      field_notices::refuseUnstorable(dialogs_, *texts, field_notices::captionOf(page_->lbShPass),
                                      page_->edPassSh->text()))
    return;
  row().saveGateway(page_->edLoginSh->text(), page_->edPassSh->text());
}

void SettingsController::butSaveClick() {
  // With nothing pending, no save runs and no message is shown.
  if (!row().pending())
    return;
  refused_.clear(); // the operator asked: tell again
  if (refuseUnstorableRow())
    return;
  // The success message appears only when save reports success.
  if (row().save())
    dialogs_.message(QStringLiteral("Brisklane"), language_.texts()->stSuccOp, Dialogs::Icon::Information);
}

void SettingsController::sbLogFileClick() {
  // No default suffix: ".txt" is appended to whatever name is chosen.
  const QString chosen =
      dialogs_.saveFileName(QString(), QStringLiteral("Текстовый файл (*.txt)"), QString());
  // An empty name means the dialog was cancelled.
  if (chosen.isEmpty())
    return;
  // The name checked is the one that will be stored, with ".txt" appended.
  if (field_notices::refuseUnstorable(dialogs_, *language_.texts(), page_->dbcbLog->text(),
                                      chosen + QStringLiteral(".txt")))
    return;
  row().chooseLogFile(chosen);
}

void SettingsController::dbcbLogClick() {
  // The browse button is usable only while logging is ticked.
  page_->sbLogFile->setEnabled(page_->dbcbLog->isChecked());
}

void SettingsController::butApplyClick() {
  // With no item selected, an empty language name is applied and stored.
  const QString lang = page_->cbxLang->currentIndex() >= 0 ? page_->cbxLang->currentText() : QString();
  applyLanguage(language_, lang, window_, dialogs_);
  showRow(); // the language's lists replaced the items: the stored choice shows again
  page_->smppPage->languageApplied();
  // The choice goes to the settings file only after it has been applied to the window.
  OptionsRow::storeLanguage(app_paths::settingsFile(), lang);
}
