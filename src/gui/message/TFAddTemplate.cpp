/*
 * Adds the name edit to the parent dialog's data box and, on confirm, writes the name and the
 * editor's text into the row being edited. The edit's length limit and starting text come from the
 * set's NAME field.
 */
#include "gui/message/TFAddTemplate.h"

#include "common/Dialogs.h"
#include "common/Error.h"
#include "compose/FormText.h"
#include "compose/Templates.h"
#include "data/DataSet.h"
#include "gui/base/FieldNotices.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFAddTemplate::TFAddTemplate(DataSet *templates, QPlainTextEdit *editor, Dialogs &dialogs,
                             SharedLanguage language, QWidget *parent)
    : TFParentAdd(QStringLiteral("FAddTemplate"), templates, dialogs, std::move(language), parent),
      editor_(editor) {
  setWindowTitle(QStringLiteral("Шаблон"));
  Label1 = new QLabel(QStringLiteral("Наименование"), gbxData);
  Label1->setObjectName(QStringLiteral("Label1"));
  DBEdit1 = new QLineEdit(gbxData);
  DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
  // Without a data set, the edit starts empty and has no length limit.
  if (DS) {
    // A length of zero or less sets no limit.
    if (const int length = DS->fieldLength(QStringLiteral("NAME")); length > 0)
      field_notices::limitLength(dialogs, languageSource(), DBEdit1, length);
    DBEdit1->setText(DS->value(QStringLiteral("NAME")).toString());
  }
  Label1->setBuddy(DBEdit1);
  auto *layout = new QVBoxLayout(gbxData);
  layout->addWidget(Label1);
  layout->addWidget(DBEdit1);
  layout->addStretch();
  DBEdit1->setFocus();
  applyLanguage();
}

// Does nothing unless the set is being edited. The code page check comes before any value is
// written, so a refused text leaves the row untouched; SilentAbort ends the confirm after the
// warning.
void TFAddTemplate::beforeConfirm() {
  if (!DS || !DS->isEditing())
    return;
  // Without an editor, the stored text is empty.
  const QString text = editor_ ? editor_->toPlainText() : QString();
  try {
    requireCp1251Text(text, language()->texts);
  } catch (const TemplateTextError &error) {
    dialogs().message(QStringLiteral("Brisklane"), error.text(), Dialogs::Icon::Warning);
    throw SilentAbort();
  }
  DS->setValue(QStringLiteral("NAME"), DBEdit1->text());
  const QString stored = templates::textForStore(text);
  // For example, if textForStore keeps 160 of 200 characters, tellCut is given 160 and 200.
  if (stored.size() < text.size()) {
    // Stored cut, as always, but the operator hears of it now, not when messages fail.
    // The editor is known by the caption of its label on the message page.
    const QString caption =
        field_notices::plainCaption(language()->text(QStringLiteral("TLabel"), QStringLiteral("lbTempl")));
    // The dialog's title is used instead when the label's caption is empty.
    field_notices::tellCut(dialogs(), language()->texts, caption.isEmpty() ? windowTitle() : caption,
                           stored.size(), text.size());
  }
  DS->setValue(QStringLiteral("FTEXT"), stored);
}

// Pairs NAME with DBEdit1 for the parent dialog's field checks.
QList<TFParentAdd::CheckedField> TFAddTemplate::checkedFields() const {
  return {{QStringLiteral("NAME"), DBEdit1}};
}
