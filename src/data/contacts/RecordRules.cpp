/*
 * Attaches the row hooks of the groups, contacts, templates and filters data sets. Each insert or
 * edit opens the caller's dialog, and each delete first asks the operator. Group and contact
 * deletes commit at once. A refused question throws SilentAbort from the before-delete hook, which
 * stops the delete. uninstall clears the same four hooks on all four data sets.
 */
#include "data/contacts/RecordRules.h"

#include "common/Error.h"
#include "data/Query.h"
#include "data/TDModule.h"

namespace record_rules {

namespace {

using Question = RecordQuestions::Question;

void installDialogs(DataSet &dataSet, const OpenDialog &openDialog) {
  dataSet.afterInsert = [openDialog](DataSet &ds) { openDialog(ds, RowEvent::Insert); };
  dataSet.afterEdit = [openDialog](DataSet &ds) { openDialog(ds, RowEvent::Edit); };
}

void confirmDelete(RecordQuestions &questions, Question question) {
  if (!questions.agrees(question))
    throw SilentAbort();
}

void askBeforeDelete(DataSet &dataSet, RecordQuestions &questions, Question question) {
  // questions is captured by reference, so it must outlive these hooks or uninstall must run
  // first.
  dataSet.beforeDelete = [&questions, question](DataSet &) { confirmDelete(questions, question); };
}

// Deleted groups and contacts are committed at once: an uncommitted delete would hold its
// rows locked, and the dispatch and refresh workers, which update every contact under
// "nowait", would then fail on them.
void commitDeletes(DataSet &dataSet) {
  dataSet.afterDelete = [](DataSet &ds) { ds.transaction().commitRetaining(); };
}

} // namespace

bool groupHasContacts(Transaction &transaction, const QVariant &groupId) {
  Query q(transaction, QStringLiteral("SELECT ID FROM CONTACTS\nWHERE IDGROUP = :ID"));
  q.setParam(QStringLiteral("ID"), groupId);
  // One fetched row is enough to answer whether the group has any contact.
  q.open();
  const bool found = q.fetch();
  q.close();
  return found;
}

void install(TDModule &module, OpenDialog openDialog, RecordQuestions &questions) {
  installDialogs(module.IBGroups, openDialog);
  // The plain group question comes first; only after a yes, and only when the group still has
  // contacts, is the second one asked.
  module.IBGroups.beforeDelete = [&module, &questions](DataSet &groups) {
    confirmDelete(questions, Question::DeleteGroup);
    if (groupHasContacts(module.IBTrDef, groups.value(QStringLiteral("ID"))))
      confirmDelete(questions, Question::DeleteGroupWithContacts);
  };
  commitDeletes(module.IBGroups);

  installDialogs(module.IBContacts, openDialog);
  askBeforeDelete(module.IBContacts, questions, Question::DeleteContact);
  commitDeletes(module.IBContacts);

  // Template and filter deletes are only confirmed, not committed at once.
  installDialogs(module.IBTemplate, openDialog);
  askBeforeDelete(module.IBTemplate, questions, Question::DeleteTemplate);

  installDialogs(module.IBFilter, openDialog);
  askBeforeDelete(module.IBFilter, questions, Question::DeleteFilter);
}

void uninstall(TDModule &module) {
  for (DataSet *ds : {&module.IBGroups, &module.IBContacts, &module.IBTemplate, &module.IBFilter}) {
    ds->afterInsert = nullptr;
    ds->afterEdit = nullptr;
    ds->beforeDelete = nullptr;
    ds->afterDelete = nullptr;
  }
}

} // namespace record_rules
