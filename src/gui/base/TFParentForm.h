#pragma once
// Base of the program's dialogs: the language set the dialog is created with is put onto it
// once its controls exist, before it is shown, and gives every text it shows for as long as
// it lives, whatever language is applied meanwhile. A dialog asks the operator, and reports
// what its handlers could not do, through the dialogs it is handed.
#include "compose/CurrentLanguage.h"

#include <QDialog>

class Dialogs;

class TFParentForm : public QDialog {
  Q_OBJECT
public:
  // formName is the window's name, the key of its caption in section [TForm].
  TFParentForm(const QString &formName, Dialogs &dialogs, SharedLanguage language, QWidget *parent = nullptr);

  Dialogs &dialogs() const { return dialogs_; }
  const SharedLanguage &language() const { return language_; }
  // The dialog's set, for the parts of the dialog that speak later (an edit's length limit).
  LanguageSource languageSource() const {
    return [language = language_] { return language; };
  }

protected:
  // Call at the end of the subclass constructor, after all controls are created.
  void applyLanguage();

private:
  Dialogs &dialogs_;
  SharedLanguage language_;
};
