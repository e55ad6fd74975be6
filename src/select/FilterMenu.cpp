/*
 * Builds the filter button's menu from the saved-filter data set, the contact list's filtered
 * state and one language's texts, fixed items after the saved ones.
 */
#include "select/FilterMenu.h"

#include "compose/LanguageSet.h"
#include "data/DataSet.h"

FilterMenuTexts FilterMenuTexts::of(const LanguageSet &language) {
  // pmEdit is looked up in the [TMenuItem] section; the other two are fixed fields of the text
  // set.
  return {language.texts.stBirthDay, language.texts.pmBreak,
          language.text(QStringLiteral("TMenuItem"), QStringLiteral("pmEdit"))};
}

QList<FilterMenuItem> buildFilterMenu(DataSet &filters, bool filtered, int checkedId,
                                      const FilterMenuTexts &texts) {
  using Action = FilterMenuItem::Action;
  QList<FilterMenuItem> items;
  if (filters.isOpen()) {
    // Fetching all rows makes every saved filter appear, not only the rows fetched so far.
    filters.fetchAll();
    const int id = filters.fieldIndex(QStringLiteral("ID")),
              name = filters.fieldIndex(QStringLiteral("NAME"));
    for (int row = 0; row < filters.rowCount(); ++row) {
      bool ok = false;
      const int key = filters.value(row, id).toInt(&ok);
      // Example: a null ID gives ok false and that row alone is skipped.
      if (!ok)
        continue; // a row without a usable key cannot be applied: leave it out, keep the rest
      FilterMenuItem item;
      item.name = QStringLiteral("FI_") + QString::number(key);
      item.caption = filters.value(row, name).toString();
      item.tag = key;
      item.action = Action::ApplySaved;
      // Checked only while filtered, so a leftover checkedId after the filter was removed marks
      // nothing.
      item.checked = filtered && key == checkedId;
      items << item;
    }
  }
  // The fifth member, true, sets separator.
  items << FilterMenuItem{QStringLiteral("FI_Space"), QStringLiteral("-"), 0, Action::None, true};
  items << FilterMenuItem{QStringLiteral("FI_Birth"), texts.birthDay, 0, Action::BirthDay};
  if (filtered)
    items << FilterMenuItem{QStringLiteral("FI_Break"), texts.breakFilter, 0, Action::RemoveFilter};
  FilterMenuItem edit{QStringLiteral("FI_Edit"), texts.edit, 0, Action::ListFilters};
  // A closed data set keeps the item but disables it.
  edit.enabled = filters.isOpen();
  items << edit;
  return items;
}
