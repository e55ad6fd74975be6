#pragma once
// The add and rename dialogs that the row events of the data module's editable data sets
// open. Made once, right after the data module, it installs the row rules (the dialogs on
// insert and edit, the questions before a delete) for as long as it lives; each page then
// registers the dialog of its own data set. Without a registered dialog nothing could
// confirm the row, so an insert or edit is cancelled at once.
#include "data/contacts/RecordRules.h"
#include "gui/base/DeleteQuestions.h"

#include <QHash>
#include <QString>

#include <functional>

class CurrentLanguage;
class DataSet;
class Dialogs;
struct LangConstants;
class QWidget;
class TDModule;
class TFParentAdd;

// The dialog of a data set: created for one showing, parented to parent.
using RowDialogFactory = std::function<TFParentAdd *(QWidget *parent)>;

class RowDialogs {
public:
  // dialogs: where the questions before a delete are asked, in the texts of the language
  // in force then.
  RowDialogs(TDModule &module, Dialogs &dialogs, const CurrentLanguage &language);
  ~RowDialogs();
  RowDialogs(const RowDialogs &) = delete;
  RowDialogs &operator=(const RowDialogs &) = delete;

  // Registers (or, with an empty factory, removes) the dialog of a data set.
  void setDialog(const DataSet &dataSet, RowDialogFactory factory);
  bool hasDialog(const DataSet &dataSet) const;
  // Opens the data set's dialog modally with " [suffix]" appended to its caption, over the
  // active window, and destroys it once it has closed; false (and the row's insert or edit
  // cancelled) when none is registered. The suffix is stEdit for an edit, stwNew for a new
  // group and stNew for any other new row.
  bool open(DataSet &dataSet, record_rules::RowEvent event) const;

private:
  QString suffixOf(const DataSet &dataSet, record_rules::RowEvent event, const LangConstants &texts) const;

  TDModule &module_;
  DeleteQuestions questions_;
  QHash<const DataSet *, RowDialogFactory> factories_;
};
