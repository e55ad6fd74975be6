#include "gui/base/DBDateEdit.h"
#include "gui/base/FollowValue.h"
#include "gui/base/Guarded.h"

#include "data/DataSet.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
// The lowest date stands for "no date" and shows as a blank.
const QDate emptyDate(1800, 1, 1);
} // namespace

DBDateEdit::DBDateEdit(Dialogs &dialogs, QWidget *parent) : QDateEdit(parent) {
  setCalendarPopup(true);
  setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  // Qt shows the special value text in place of the minimum date, so the lowest date appears
  // blank.
  setMinimumDate(emptyDate);
  setSpecialValueText(QStringLiteral(" "));
  setDate(emptyDate);
  connectGuarded(dialogs, this, &QDateEdit::dateChanged, this, &DBDateEdit::userChanged);
  // An empty edit opens its calendar on today rather than on the lowest date.
  connect(calendarWidget(), &QCalendarWidget::currentPageChanged, this, [this] {
    // The calendar page moves only while the edit is blank and the calendar shows 1800, so other
    // pages the operator turns to are left alone.
    if (date() == emptyDate && calendarWidget()->yearShown() == emptyDate.year())
      calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
  });
}

void DBDateEdit::bind(DataSet *dataSet, const QString &field) {
  bindField(this, dataSet_, field_, dataSet, field, &DBDateEdit::showValue);
}

QDate DBDateEdit::value() const {
  return date() == emptyDate ? QDate() : date();
}

void DBDateEdit::setValueByOperator(const QDate &date) {
  setDate(date.isValid() ? date : emptyDate);
}

void DBDateEdit::showValue() {
  const QDate stored = dataSet_ ? dataSet_->value(field_).toDate() : QDate();
  showing_ = true;
  setDate(stored.isValid() ? stored : emptyDate);
  showing_ = false;
}

void DBDateEdit::userChanged(const QDate &date) {
  if (showing_ || !dataSet_)
    return;
  if (!beginUserEdit(*dataSet_)) {
    showValue();
    return;
  }
  // A blank edit writes a null value, not the year-1800 date.
  dataSet_->setValue(field_, date == emptyDate ? QVariant() : QVariant(date));
}

void DBDateEdit::keyPressEvent(QKeyEvent *event) {
  const bool clearKey = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
  // Only with the whole text selected does the key empty the date. setDate() then emits
  // dateChanged, which writes null into the row.
  if (clearKey && lineEdit()->selectedText() == lineEdit()->text()) {
    setDate(emptyDate);
    event->accept();
    return;
  }
  QDateEdit::keyPressEvent(event);
}
