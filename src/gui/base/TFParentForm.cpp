/*
 * Makes each dialog modal and named after its form; applyLanguage hands the dialog to two language
 * helpers with the set it was created with.
 */
#include "gui/base/TFParentForm.h"

#include "gui/base/Language.h"

TFParentForm::TFParentForm(const QString &formName, Dialogs &dialogs, SharedLanguage language,
                           QWidget *parent)
    : QDialog(parent), dialogs_(dialogs), language_(std::move(language)) {
  setObjectName(formName);
  setModal(true);
}

void TFParentForm::applyLanguage() {
  SetLangForm(*language_, this);
  SetLang(*language_, this);
}
