/*
 * A line edit that mirrors a text field of the data set's current row: showValue() applies the
 * column's length limit and shows the stored text. Each edit made by the operator is written into
 * the row once the row has entered edit mode.
 */
#include "gui/base/DBEdit.h"
#include "gui/base/FieldNotices.h"
#include "gui/base/FollowValue.h"
#include "gui/base/Guarded.h"

#include "data/DataSet.h"

DBEdit::DBEdit(Dialogs &dialogs, LanguageSource language, QWidget *parent)
    : QLineEdit(parent), dialogs_(dialogs), language_(std::move(language)) {
  connectGuarded(dialogs_, this, &QLineEdit::textEdited, this, &DBEdit::userEdited);
}

void DBEdit::bind(DataSet *dataSet, const QString &field) {
  bindField(this, dataSet_, field_, dataSet, field, &DBEdit::showValue);
}

void DBEdit::showValue() {
  const int length = dataSet_ ? dataSet_->fieldLength(field_) : 0;
  // The length is set again on each showing, because the bound field may have changed.
  field_notices::limitLength(dialogs_, language_, this, length);
  const QString text = dataSet_ ? dataSet_->value(field_).toString() : QString();
  // Rewriting the same text would move the cursor while the operator types.
  if (text != this->text())
    setText(text);
}

void DBEdit::userEdited(const QString &text) {
  if (!dataSet_)
    return;
  if (!beginUserEdit(*dataSet_)) {
    // A refused edit mode puts the stored text back over what was typed.
    showValue();
    return;
  }
  dataSet_->setValue(field_, text);
}
