#pragma once
// The row events of the editable data sets of the data module: entering insert or edit mode
// opens the data set's add or rename dialog, and a delete asks the operator first (a group
// that still has contacts is asked about twice). A refused delete throws SilentAbort, so the
// row stays and nothing is reported.
//
// The dialogs and the questions are the window side's, reached through OpenDialog and
// RecordQuestions.
#include "data/contacts/RecordQuestions.h"

#include <QVariant>

#include <functional>

class DataSet;
class TDModule;
class Transaction;

namespace record_rules {

// Why a row dialog opens: a new row, or a stored row to change.
enum class RowEvent { Insert, Edit };

// Opens the dialog of the data set's current row.
using OpenDialog = std::function<void(DataSet &dataSet, RowEvent event)>;

// Installs afterInsert, afterEdit, beforeDelete and afterDelete on IBGroups, IBContacts,
// IBTemplate and IBFilter. The data module's own new-row and before-post rules stay.
// questions must live until uninstall.
void install(TDModule &module, OpenDialog openDialog, RecordQuestions &questions);
// Removes what install put there.
void uninstall(TDModule &module);

// True when at least one contact names the group, read on the given transaction.
bool groupHasContacts(Transaction &transaction, const QVariant &groupId);

} // namespace record_rules
