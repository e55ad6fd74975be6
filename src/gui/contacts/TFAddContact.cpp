/*
 * Builds the contact dialog: labels and data-bound edits in a form on gbxData, plus a phone edit
 * that is not bound and a warning label shown beneath it. The phone is copied from the row into
 * the edit on a non-spontaneous show. It is checked against region_ on each text change and each
 * region change. In beforeConfirm it is written back to PHONE, cut to the column's length with a
 * notice. Notices name a field by the language's Fields entry, falling back to the base class
 * caption.
 */
#include "gui/contacts/TFAddContact.h"

#include "data/DataSet.h"
#include "gui/base/DBDateEdit.h"
#include "gui/base/DBEdit.h"
#include "gui/base/FieldNotices.h"
#include "numbers/PhoneNumbers.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TFAddContact::TFAddContact(DataSet *contacts, Dialogs &dialogs, SharedLanguage language, QWidget *parent)
    : TFParentAdd("FAddContact", contacts, dialogs, std::move(language), parent) {
  setWindowTitle("Контакт");
  // Every label is a child of gbxData and carries an object name, so it can be found by name like
  // the other controls.
  auto label = [this](const char *name, const QString &caption) {
    auto *l = new QLabel(caption, gbxData);
    l->setObjectName(name);
    return l;
  };
  // Each edit is bound to the DS field given at creation and follows the row from then on, unlike
  // mkePhone.
  auto edit = [this, &dialogs](const char *name, const QString &field) {
    auto *e = new DBEdit(dialogs, languageSource(), gbxData);
    e->setObjectName(name);
    e->bind(DS, field);
    return e;
  };
  Label1 = label("Label1", "Имя");
  DBEdit1 = edit("DBEdit1", "NAME");
  Label2 = label("Label2", "Телефон");
  mkePhone = new QLineEdit(gbxData);
  mkePhone->setObjectName("mkePhone");
  // The warning label starts empty and hidden; only checkPhone sets its text and shows it.
  lbPhoneWarning = label("lbPhoneWarning", QString());
  lbPhoneWarning->setStyleSheet(QStringLiteral("color: #b00000"));
  lbPhoneWarning->setWordWrap(true);
  lbPhoneWarning->hide();
  // Programmatic setText calls in FormShow and beforeConfirm also emit textChanged, so the warning
  // follows those as well as typing.
  connect(mkePhone, &QLineEdit::textChanged, this, &TFAddContact::checkPhone);
  Label3 = label("Label3", "Дата рождения");
  DBDateEdit1 = new DBDateEdit(dialogs, gbxData);
  DBDateEdit1->setObjectName("DBDateEdit1");
  DBDateEdit1->bind(DS, "BIRTHDATE");
  Label7 = label("Label7", "Поле 1");
  DBEdit3 = edit("DBEdit3", "DFIELD");
  Label4 = label("Label4", "Поле 2");
  DBEdit4 = edit("DBEdit4", "EFIELD");
  Label5 = label("Label5", "Поле 3");
  DBEdit5 = edit("DBEdit5", "FFIELD");
  Label6 = label("Label6", "Поле 4");
  DBEdit6 = edit("DBEdit6", "GFIELD");

  auto *form = new QFormLayout(gbxData);
  const QList<std::pair<QLabel *, QWidget *>> rows{
      {Label1, DBEdit1}, {Label2, mkePhone}, {Label3, DBDateEdit1}, {Label7, DBEdit3},
      {Label4, DBEdit4}, {Label5, DBEdit5},  {Label6, DBEdit6}};
  QWidget *previous = nullptr;
  // In row order, each label gets its control as buddy, the warning row goes right under the phone
  // row, and the tab order chains the controls.
  for (const auto &[l, control] : rows) {
    l->setBuddy(control);
    form->addRow(l, control);
    if (control == mkePhone)
      form->addRow(QString(), lbPhoneWarning);
    if (previous)
      setTabOrder(previous, control);
    previous = control;
  }
  // Tab ends on the last control, then OK, then Cancel.
  setTabOrder(previous, butOK);
  setTabOrder(butOK, butCancel);
  resize(351, 300);
  applyLanguage();
}

void TFAddContact::showEvent(QShowEvent *event) {
  TFParentAdd::showEvent(event);
  // Spontaneous shows, such as a restore from minimized, skip FormShow, so a phone being typed is
  // not overwritten by the row's value.
  if (!event->spontaneous())
    FormShow();
}

void TFAddContact::FormShow() {
  DBEdit1->setFocus();
  // With no data set the edit is cleared rather than left with an older text.
  mkePhone->setText(DS ? DS->value("PHONE").toString() : QString());
}

void TFAddContact::setDefaultCountry(const QString &region) {
  region_ = region;
  checkPhone();
}

void TFAddContact::checkPhone() {
  const QString phone = mkePhone->text();
  const PhoneNumbers numbers(region_);
  const CheckedNumber checked = numbers.check(phone);
  // An empty or blank phone never warns. For example, "   " trims to empty, so the label stays
  // hidden whatever check returns.
  const bool warn = !phone.trimmed().isEmpty() && !checked.valid;
  if (warn)
    lbPhoneWarning->setText(
        QStringLiteral(u"Номер недействителен для страны %1: %2. Сообщение на него не будет отправлено.")
            .arg(numbers.region(), checked.reason));
  lbPhoneWarning->setVisible(warn);
}

void TFAddContact::beforeConfirm() {
  const int length = DS->fieldLength("PHONE");
  QString phone = mkePhone->text();
  // A length of 0 or less means no limit is applied. For example, with a length of 20 and 25
  // characters, tellCut reports 20 and 25, and the edit is then cut to 20 so it shows what is
  // stored.
  if (length > 0 && phone.size() > length) {
    // Stored cut, as always, but never without a word; the edit shows what is stored.
    field_notices::tellCut(dialogs(), language()->texts, fieldCaption({"PHONE", mkePhone}), length,
                           phone.size());
    phone.truncate(length);
    mkePhone->setText(phone);
  }
  // The phone is stored whether or not checkPhone found it valid.
  DS->setValue("PHONE", phone);
}

QList<TFParentAdd::CheckedField> TFAddContact::checkedFields() const {
  // PHONE is added to the base class's checked fields because mkePhone is not bound, so the base
  // class cannot find it through a binding.
  return TFParentAdd::checkedFields() << CheckedField{"PHONE", mkePhone};
}

QString TFAddContact::fieldCaption(const CheckedField &field) const {
  // A contact field is known by its title in the grid.
  const QString title = language()->text("Fields", "DS" + field.field);
  return title.isEmpty() ? TFParentAdd::fieldCaption(field) : title;
}
