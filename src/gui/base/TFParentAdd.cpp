/*
 * Implements the closing rule of the add and rename dialogs: every way of closing ends in done,
 * which closes only when endRow allows it. On OK the row is checked field by field, posted,
 * committed and read back. Any other close cancels the row's mode. An error that confirmRow does
 * not handle itself is reported by the guard in done, and the dialog stays open.
 */
#include "gui/base/TFParentAdd.h"

#include "common/Dialogs.h"
#include "common/Error.h"
#include "data/DataSet.h"
#include "gui/base/DBEdit.h"
#include "gui/base/FieldNotices.h"
#include "gui/base/Guarded.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TFParentAdd::TFParentAdd(const QString &formName, DataSet *dataSource, Dialogs &dialogs,
                         SharedLanguage language, QWidget *parent)
    : TFParentForm(formName, dialogs, std::move(language), parent), DS(dataSource) {
  gbxData = new QGroupBox(this);
  gbxData->setObjectName("gbxData");
  butOK = new QPushButton("ОК", this);
  butOK->setObjectName("butOK");
  butOK->setDefault(true);
  butCancel = new QPushButton("Отмена", this);
  butCancel->setObjectName("butCancel");
  // Both buttons close through done, so they follow the same rule as Esc and the close box.
  connect(butOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(butCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(butOK);
  buttons->addWidget(butCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(gbxData, 1);
  layout->addLayout(buttons);
  resize(351, 168);
}

void TFParentAdd::done(int result) {
  bool closes = false;
  // If endRow throws, closes stays false: the error is reported and the dialog stays open.
  runGuarded(dialogs(), [&] { closes = endRow(result); });
  if (closes)
    TFParentForm::done(result);
}

bool TFParentAdd::endRow(int result) {
  if (!DS)
    return true;
  if (result == QDialog::Accepted)
    return confirmRow(); // refused: the operator may correct the row or cancel
  DS->cancel();
  return true;
}

QList<TFParentAdd::CheckedField> TFParentAdd::checkedFields() const {
  QList<CheckedField> fields;
  for (DBEdit *edit : findChildren<DBEdit *>())
    if (edit->dataSet() == DS && !edit->field().isEmpty())
      fields.append({edit->field(), edit});
  return fields;
}

QString TFParentAdd::fieldCaption(const CheckedField &field) const {
  return field_notices::captionOf(field.control);
}

bool TFParentAdd::checkFields() const {
  // Nothing is checked when the row is no longer in insert or edit mode.
  if (!DS->isEditing())
    return true;
  for (const CheckedField &checked : checkedFields()) {
    const int index = DS->fieldIndex(checked.field);
    if (index < 0)
      continue;
    const QString text = DS->value(index).toString();
    const LangConstants &texts = language()->texts;
    const bool unstorable = field_notices::refuseUnstorable(dialogs(), texts, fieldCaption(checked), text);
    // A field is first checked for its characters. Only a storable text is then checked for being
    // empty in a non-nullable field, so one field gives at most one message.
    const bool missing = !unstorable && text.isEmpty() && !DS->fields()[index].nullable;
    if (missing)
      field_notices::requireFilled(dialogs(), texts, fieldCaption(checked));
    if (unstorable || missing) {
      checked.control->setFocus(); // where the operator corrects it
      // The check stops at the first refused field, so each OK reports on one field only.
      return false;
    }
  }
  return true;
}

bool TFParentAdd::confirmRow() {
  try {
    beforeConfirm();
    if (!checkFields())
      return false;
    if (DS->isEditing())
      DS->post();
    DS->transaction().commitRetaining();
    DS->refreshCurrentRow();
    return true;
  } catch (const AppError &error) {
    dialogs().message(QStringLiteral("Brisklane"), error.className() + u'\n' + error.text(),
                      Dialogs::Icon::Information);
  } catch (const SilentAbort &) {
    // a rule before the post refused it and has said why, or needed no word
  }
  return false;
}
