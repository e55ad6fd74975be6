/*
 * Tells the operator, in warning boxes under the program's title, about single fields of a form,
 * naming each field by the plain caption of its label. A caption is a label's text without its
 * mnemonic marker and trailing colons, or comes from the label whose buddy the control is.
 * limitLength puts a CutValidator on a line edit, which cuts overlong text and schedules one
 * tellCut message. A second call on the same edit only changes that validator's limit.
 */
#include "gui/base/FieldNotices.h"

#include "common/Cp1251.h"
#include "common/Dialogs.h"
#include "common/LangConstants.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QValidator>

namespace field_notices {

namespace {

void tell(Dialogs &dialogs, const QString &text) {
  dialogs.message(QStringLiteral("Brisklane"), GetIniText(text), Dialogs::Icon::Warning);
}

// Cuts the text at the limit and has the edit tell the operator; the edit's own maximum
// would drop the rest without a word.
class CutValidator : public QValidator {
public:
  CutValidator(Dialogs &dialogs, LanguageSource language, QLineEdit *edit, int maxLength)
      : QValidator(edit), dialogs_(dialogs), language_(std::move(language)), edit_(edit),
        maxLength_(maxLength) {}

  void setMaxLength(int maxLength) { maxLength_ = maxLength; }

  // Cuts in place. With a limit of 5, pasting 8 characters keeps the first 5, moves the cursor to
  // at most 5 and tells "kept 5 of 8" once. Later overflows stay silent until the text is shorter
  // than the limit again; a text exactly at the limit does not re-arm the message.
  State validate(QString &input, int &pos) const override {
    if (maxLength_ <= 0 || input.size() <= maxLength_) {
      if (input.size() < maxLength_)
        told_ = false; // the next overflow is told again
      return Acceptable;
    }
    const qsizetype length = input.size();
    input.truncate(maxLength_);
    pos = std::min(pos, maxLength_);
    if (!told_) {
      told_ = true;
      // Told once the edit has taken the cut text, outside its key handling.
      QTimer::singleShot(
          0, edit_, [&dialogs = dialogs_, language = language_, edit = edit_, kept = maxLength_, length] {
            if (edit)
              tellCut(dialogs, language()->texts, captionOf(edit.data()), kept, length);
          });
    }
    return Acceptable;
  }

private:
  Dialogs &dialogs_;
  LanguageSource language_;
  QPointer<QLineEdit> edit_;
  int maxLength_;
  mutable bool told_ = false;
};

} // namespace

QString captionOf(const QLabel *label) {
  return plainCaption(label->text());
}

// Trims before and after removing colons, so "&Name :" becomes "Name :", then "Name ", then
// "Name".
QString plainCaption(QString text) {
  text.remove(u'&');
  text = text.trimmed();
  while (text.endsWith(u':'))
    text.chop(1);
  return text.trimmed();
}

QString captionOf(const QWidget *control) {
  if (const QWidget *window = control->window())
    for (const QLabel *label : window->findChildren<QLabel *>())
      if (label->buddy() == control)
        return captionOf(label);
  return control->objectName();
}

bool refuseUnstorable(Dialogs &dialogs, const LangConstants &texts, const QString &caption,
                      const QString &text) {
  const QString bad = cp1251::firstUnencodableCharacter(text);
  if (bad.isEmpty())
    return false;
  tell(dialogs, texts.stCharField.arg(caption, bad));
  return true;
}

void requireFilled(Dialogs &dialogs, const LangConstants &texts, const QString &caption) {
  tell(dialogs, texts.stRequired.arg(caption));
}

void tellCut(Dialogs &dialogs, const LangConstants &texts, const QString &caption, qsizetype kept,
             qsizetype length) {
  tell(dialogs, texts.stCut.arg(caption, QString::number(kept), QString::number(length)));
}

void limitLength(Dialogs &dialogs, LanguageSource language, QLineEdit *edit, int maxLength) {
  // Raised out of the way so that a longer text reaches the validator, which cuts it and reports
  // the cut.
  edit->setMaxLength(32767); // the validator cuts, and says so
  // An edit that is already limited keeps its validator, with that validator's dialogs and
  // language, and only gets the new limit. Any other validator is replaced.
  if (auto *cut = dynamic_cast<CutValidator *>(const_cast<QValidator *>(edit->validator()))) {
    cut->setMaxLength(maxLength);
    return;
  }
  edit->setValidator(new CutValidator(dialogs, std::move(language), edit, maxLength));
}

} // namespace field_notices
