#pragma once
// Who a preview, a count or a dispatch reaches: the contacts of the recipient scope (all
// groups or one group), narrowed by the filter in force. The query keeps its parts and
// renders from them every statement over those contacts, so the select that sends and the
// update that resets their status always take the same rows.
#include <QString>
#include <QVariant>

struct RecipientScope {
  bool all = true;    // cbAll ticked
  bool group = false; // cbGroup ticked (wins when both are)
  QVariant groupId;   // key of the group chosen in dblcListGroup; invalid when none
};

class RecipientQuery {
public:
  // filter: a condition over CONTACTS columns without WHERE; empty for none. Throws
  // FilterConditionError for a filter that could reach past its parentheses.
  explicit RecipientQuery(const RecipientScope &scope, const QString &filter = QString());

  // SELECT columns FROM CONTACTS, with the scope and the filter. Empty when neither scope box
  // is ticked: running that fails, which is how the operator learns the scope is missing. A
  // group scope without a chosen group leaves the condition incomplete on purpose, so the
  // database refuses it instead of reaching a wrong selection.
  QString select(const QString &columns) const;
  // The reset of the same contacts' status columns before a run's first message. The
  // message number goes with the others, so that a refresh can never take an older
  // message's delivery for this run's. Empty when neither scope box is ticked.
  QString resetStatus() const;
  // The same scope without the filter: what the message count covers.
  RecipientQuery wholeScope() const { return RecipientQuery(scope_); }

private:
  bool hasScope() const { return scope_.all || scope_.group; }
  // "WHERE ..." of the scope and the filter; empty when they take every contact.
  QString where() const;

  RecipientScope scope_;
  QString filter_;
};

// The first contact of the whole table: the sample message.
QString firstContactQuery(const QString &columns);
