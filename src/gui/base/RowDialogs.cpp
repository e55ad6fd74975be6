/*
 * Keeps the row dialog factory of each data set, keyed by the data set's address, and installs the
 * row rules so that an insert or edit runs open. open makes the dialog over the active window,
 * marks its caption with the kind of row event, runs it modally and then deletes it.
 */
#include "gui/base/RowDialogs.h"

#include "common/LangConstants.h"
#include "data/TDModule.h"
#include "gui/base/TFParentAdd.h"

#include <QApplication>
#include <QPointer>

RowDialogs::RowDialogs(TDModule &module, Dialogs &dialogs, const CurrentLanguage &language)
    : module_(module), questions_(dialogs, language) {
  // The rules call back into this object, so the destructor uninstalls them before the object
  // goes.
  record_rules::install(
      module, [this](DataSet &ds, record_rules::RowEvent event) { open(ds, event); }, questions_);
}

RowDialogs::~RowDialogs() {
  record_rules::uninstall(module_);
}

void RowDialogs::setDialog(const DataSet &dataSet, RowDialogFactory factory) {
  if (factory)
    factories_.insert(&dataSet, std::move(factory));
  else
    factories_.remove(&dataSet);
}

bool RowDialogs::hasDialog(const DataSet &dataSet) const {
  return factories_.contains(&dataSet);
}

QString RowDialogs::suffixOf(const DataSet &dataSet, record_rules::RowEvent event,
                             const LangConstants &texts) const {
  if (event == record_rules::RowEvent::Edit)
    return texts.stEdit;
  // A new group is told apart from other new rows by the data set's address.
  return &dataSet == &module_.IBGroups ? texts.stwNew : texts.stNew;
}

bool RowDialogs::open(DataSet &dataSet, record_rules::RowEvent event) const {
  const RowDialogFactory factory = factories_.value(&dataSet);
  if (!factory) {
    dataSet.cancel();
    return false;
  }
  // Over the window the operator works in: the main window, or the template or filter list.
  QPointer<TFParentAdd> dialog = factory(QApplication::activeWindow());
  // In the dialog's own texts, those of the language in force when it was made.
  const QString suffix = suffixOf(dataSet, event, dialog->language()->texts);
  dialog->setWindowTitle(dialog->windowTitle() + QStringLiteral(" [") + suffix + u']');
  dialog->exec();
  // Through the QPointer, a dialog that was already deleted while it ran is not deleted twice.
  delete dialog.data();
  return true;
}
