/*
 * Builds a name-only add and rename dialog on TFParentAdd's frame and puts the focus into its edit
 * each time it shows.
 */
#include "gui/base/TFAddName.h"

#include "gui/base/DBEdit.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

TFAddName::TFAddName(const QString &formName, const QString &title, DataSet *dataSource, Dialogs &dialogs,
                     SharedLanguage language, QWidget *parent)
    : TFParentAdd(formName, dataSource, dialogs, std::move(language), parent) {
  setWindowTitle(title);
  Label1 = new QLabel(QStringLiteral("Наименование"), gbxData);
  Label1->setObjectName(QStringLiteral("Label1"));
  DBEdit1 = new DBEdit(dialogs, languageSource(), gbxData);
  DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
  DBEdit1->bind(DS, QStringLiteral("NAME"));
  // The buddy lets the field messages of the OK check name the edit by this label's caption.
  Label1->setBuddy(DBEdit1);
  auto *layout = new QVBoxLayout(gbxData);
  layout->addWidget(Label1);
  layout->addWidget(DBEdit1);
  layout->addStretch();
  // Called last, once every control exists, as the base class requires.
  applyLanguage();
}

void TFAddName::showEvent(QShowEvent *event) {
  TFParentAdd::showEvent(event);
  DBEdit1->setFocus();
}
