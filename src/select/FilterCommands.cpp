/*
 * Carries out the filter commands against the data module and the selection. Each apply path sets
 * CurrentFilter only after the contact list accepted the condition, and each failure path clears
 * it, so the two do not drift apart. saveBuilt hands the condition to the data set's row rules
 * through PendingFilter and judges success by the data set's state afterwards. The menu is built
 * from IBFilter and the contact list's state.
 */
#include "select/FilterCommands.h"

#include "common/Dialogs.h"
#include "common/Error.h"
#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"
#include "compose/FilterCondition.h"
#include "data/Query.h"
#include "data/TDModule.h"
#include "select/RecipientSelection.h"

#include <QScopeGuard>

namespace {

const QString brisklane = QStringLiteral("Brisklane");

// FILT of LISTFILT: VARCHAR(500).
constexpr int filterColumnLength = 500;

} // namespace

FilterCommands::FilterCommands(TDModule &module, RecipientSelection &selection, Dialogs &dialogs,
                               const CurrentLanguage &language)
    : module_(module), selection_(selection), dialogs_(dialogs), language_(language),
      contactList_(module.IBContacts) {}

bool FilterCommands::applyBuilt(const QString &condition) {
  try {
    // Throwing sends an empty condition down the same failure path as one the database rejects.
    if (condition.isEmpty())
      throw AppError(QStringLiteral("The filter has no complete condition."));
    contactList_.apply(condition);
    // Set only after apply returned, so a rejected condition never becomes CurrentFilter.
    selection_.setCurrentFilter(condition);
    return true;
  } catch (const AppError &) {
    // The database's own text is not shown here: the operator is told to check the rows.
  }
  // CurrentFilter is cleared before remove(), so it is already empty if remove() throws.
  selection_.clearCurrentFilter();
  contactList_.remove();
  const auto texts = language_.texts();
  dialogs_.message(texts->stError, texts->stParamFilter, Dialogs::Icon::Information);
  return false;
}

int FilterCommands::maxConditionLength() const {
  const int length = module_.IBFilter.fieldLength(QStringLiteral("FILT"));
  // A length the data set cannot report (0 or less) falls back to the declared 500 characters.
  return length > 0 ? length : filterColumnLength;
}

bool FilterCommands::saveBuilt(const QString &condition) {
  if (condition.isEmpty()) {
    dialogs_.message(brisklane, language_.texts()->stFilterEmpty, Dialogs::Icon::Information);
    return false;
  }
  if (condition.size() > maxConditionLength()) {
    dialogs_.message(brisklane, language_.texts()->stFilterLong, Dialogs::Icon::Information);
    return false;
  }
  DataSet &filters = module_.IBFilter;
  // rowCount is taken over every row, so the count after the append compares like with like.
  filters.fetchAll(); // the new row goes after every stored one
  const int before = filters.rowCount();
  module_.PendingFilter = condition;
  // A later row posted without FILT must not pick up this condition.
  const auto clearPending = qScopeGuard([this] { module_.PendingFilter.clear(); });
  filters.append(); // its after-insert rule opens the name dialog
  // Both must hold: the dialog posted (Browse state) and a row was added; a cancel leaves the
  // count unchanged.
  return filters.state() == DataSet::State::Browse && filters.rowCount() > before;
}

QList<FilterMenuItem> FilterCommands::PMFilterPopup() const {
  return menuItems(FilterMenuTexts::of(*language_.set()));
}

QList<FilterMenuItem> FilterCommands::menuItems(const FilterMenuTexts &texts) const {
  return buildFilterMenu(module_.IBFilter, contactList_.isFiltered(), contactList_.savedFilterId(), texts);
}

std::optional<QString> FilterCommands::savedCondition(int id) const {
  Query q(module_.IBTrDef, QStringLiteral("SELECT FILT\nFROM LISTFILT\nWHERE ID = :ID"));
  q.setParam(QStringLiteral("ID"), id);
  q.open();
  if (!q.fetch())
    return std::nullopt;
  const QString condition = q.value(0).toString();
  q.close();
  return condition;
}

void FilterCommands::FilterClick(int id) {
  const std::optional<QString> condition = savedCondition(id);
  if (!condition) {
    dialogs_.message(brisklane, language_.texts()->stFilterGone, Dialogs::Icon::Information);
    return;
  }
  // Throws before the contact list is touched, so a refused text changes nothing.
  checkFilterCondition(*condition); // a text that would leave the group is refused first
  try {
    // The ID is passed so the menu can check this filter's item through savedFilterId.
    contactList_.apply(*condition, id);
  } catch (...) {
    // The database's error is rethrown for the general report after CurrentFilter is emptied.
    selection_.clearCurrentFilter();
    throw;
  }
  selection_.setCurrentFilter(*condition);
}

void FilterCommands::BreakFiltClick() {
  // The same order as applyBuilt's failure path: CurrentFilter is empty even if remove() throws.
  selection_.clearCurrentFilter();
  contactList_.remove();
}
