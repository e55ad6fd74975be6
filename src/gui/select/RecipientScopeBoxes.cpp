/*
 * Keeps the two scope boxes and the group choice of the message page in step with the
 * RecipientSelection. Each click or pick goes to the selection first, together with the group
 * current in the group data set. showScope then redraws all three widgets from what the selection
 * holds, so the widgets keep no scope of their own. The group choice is refilled whenever the
 * group data set resets, changes, gains or loses rows. A chosen group that is no longer listed is
 * dropped from the selection.
 */
#include "gui/select/RecipientScopeBoxes.h"

#include "data/DataSet.h"
#include "gui/base/Guarded.h"
#include "gui/base/Widgets.h"
#include "gui/message/MessagePage.h"
#include "select/RecipientSelection.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QSignalBlocker>

RecipientScopeBoxes::RecipientScopeBoxes(MessagePage &page, DataSet *groups, RecipientSelection &selection,
                                         Dialogs &dialogs, QObject *parent)
    : QObject(parent), cbAll_(page.cbAll), cbGroup_(page.cbGroup), list_(page.dblcListGroup), groups_(groups),
      selection_(selection) {
  setObjectName(QStringLiteral("RecipientScopeBoxes"));
  connect(cbAll_, &QCheckBox::clicked, this, &RecipientScopeBoxes::cbAllClick);
  connect(cbGroup_, &QCheckBox::clicked, this, &RecipientScopeBoxes::cbGroupClick);
  connect(list_, &QComboBox::activated, this, &RecipientScopeBoxes::dblcListGroupChange);
  connect(&selection, &RecipientSelection::scopeChanged, this, &RecipientScopeBoxes::showScope);
  // Without a group data set no change signals are connected, but the choice is still cleared and
  // the scope shown below.
  if (groups_) {
    // Reading the rest of the groups may fail.
    connectGuarded(dialogs, groups_.data(), &DataSet::reset, this, &RecipientScopeBoxes::refillGroupList);
    connectGuarded(dialogs, groups_.data(), &DataSet::rowChanged, this,
                   &RecipientScopeBoxes::refillGroupList);
    connectGuarded(dialogs, groups_.data(), &DataSet::rowsInserted, this,
                   &RecipientScopeBoxes::refillGroupList);
    connectGuarded(dialogs, groups_.data(), &DataSet::rowRemoved, this,
                   &RecipientScopeBoxes::refillGroupList);
  }
  // Both run at construction, so the widgets match the selection before the first click.
  refillGroupList();
  showScope();
}

QVariant RecipientScopeBoxes::currentGroupId() const {
  // No data set, a closed one or no current row gives an invalid QVariant, which is passed on to
  // the selection as it is.
  if (!groups_ || !groups_->isOpen() || groups_->currentRow() < 0)
    return {};
  return groups_->value(QStringLiteral("ID"));
}

void RecipientScopeBoxes::cbAllClick() {
  selection_.cbAllClick(cbAll_->isChecked(), currentGroupId());
  showScope(); // also when nothing changed: the clicked box shows the state again
}

void RecipientScopeBoxes::cbGroupClick() {
  selection_.cbGroupClick(cbGroup_->isChecked(), currentGroupId());
  showScope();
}

void RecipientScopeBoxes::dblcListGroupChange(int index) {
  // A negative index (nothing picked) is passed as an invalid id.
  selection_.chooseGroup(index >= 0 ? list_->itemData(index) : QVariant());
  showScope();
}

void RecipientScopeBoxes::showScope() {
  // The widgets are held by QPointer, so once any of them is destroyed nothing is redrawn.
  if (!cbAll_ || !cbGroup_ || !list_)
    return;
  cbAll_->setChecked(selection_.allTicked());
  cbGroup_->setChecked(selection_.groupTicked());
  list_->setEnabled(selection_.groupTicked());
  const QVariant id = selection_.groupId();
  // With the combo box's signals blocked, moving its index here sends nothing back.
  const QSignalBlocker quiet(list_);
  // findData gives -1 when the id is not listed, so the choice then shows no group.
  list_->setCurrentIndex(id.isValid() ? list_->findData(id) : -1);
}

void RecipientScopeBoxes::refillGroupList() {
  if (refilling_ || !list_)
    return; // reading the remaining groups below reports new rows again
  refilling_ = true;
  // The guard clears refilling_ on every way out, including the early return below and a throw
  // from fetchAll.
  const auto done = qScopeGuard([this] { refilling_ = false; });
  {
    // The clear and the refill run with signals blocked, so no handler sees the empty or
    // half-filled list.
    const QSignalBlocker quiet(list_);
    list_->clear();
    if (!groups_ || !groups_->isOpen())
      return; // closed for a moment (read again): the choice stays as it was
    // The choice lists every group, not just those the grid has read so far.
    groups_->fetchAll();
    const int id = groups_->fieldIndex(QStringLiteral("ID")),
              name = groups_->fieldIndex(QStringLiteral("NAME"));
    for (int row = 0; row < groups_->rowCount(); ++row)
      list_->addItem(groups_->value(row, name).toString(), groups_->value(row, id));
  }
  // This check runs after the blocker's scope has closed and the list is complete, so a missing id
  // really means the group is gone.
  const QVariant chosen = selection_.groupId();
  if (chosen.isValid() && list_->findData(chosen) < 0)
    selection_.chooseGroup(QVariant()); // the chosen group is gone
  showScope();
}
