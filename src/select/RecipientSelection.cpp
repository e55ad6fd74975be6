/*
 * Holds the recipient scope and CurrentFilter; each setter emits its signal only when the stored
 * value really changes.
 */
#include "select/RecipientSelection.h"

RecipientSelection::RecipientSelection(QObject *parent) : QObject(parent) {}

void RecipientSelection::setCurrentFilter(const QString &condition) {
  if (condition == currentFilter_)
    return;
  currentFilter_ = condition;
  emit currentFilterChanged(currentFilter_);
}

void RecipientSelection::cbAllClick(bool ticked, const QVariant &currentGroupId) {
  if (ticked)
    setScope(false, QVariant());
  else
    setScope(true, currentGroupId);
}

void RecipientSelection::cbGroupClick(bool ticked, const QVariant &currentGroupId) {
  // cbGroup is the inverse of cbAll: ticking it is handled as unticking cbAll.
  cbAllClick(!ticked, currentGroupId);
}

void RecipientSelection::chooseGroup(const QVariant &groupId) {
  // Ignored while all groups are ticked, so the group choice cannot switch the scope.
  if (group_)
    setScope(true, groupId);
}

void RecipientSelection::setScope(bool group, const QVariant &groupId) {
  // A null or invalid ID is stored as an invalid QVariant, so "no group chosen" compares equal to
  // the starting state.
  const QVariant id = group && groupId.isValid() && !groupId.isNull() ? groupId : QVariant();
  if (group == group_ && id == groupId_)
    return;
  group_ = group;
  groupId_ = id;
  emit scopeChanged();
}

RecipientScope RecipientSelection::scope() const {
  RecipientScope s;
  s.all = !group_;
  s.group = group_;
  s.groupId = groupId_;
  return s;
}
