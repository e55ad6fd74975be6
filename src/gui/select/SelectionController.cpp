/*
 * Connects the contacts page's filter button and its menu to FilterCommands, and registers the
 * name dialog of IBFilter with RowDialogs for as long as the controller lives. The menu is emptied
 * and rebuilt from commands_.PMFilterPopup() each time it opens, and each item is wired to the
 * handler its action names. Most handlers delegate to commands_. The birthday selection instead
 * applies its own statement to the contact list and sets the current filter here. The filter
 * builder and the list of saved filters open as modal dialogs over the page's window.
 */
#include "gui/select/SelectionController.h"

#include "common/Dialogs.h"
#include "common/Error.h"
#include "compose/CurrentLanguage.h"
#include "data/TDModule.h"
#include "gui/base/Guarded.h"
#include "gui/base/RowDialogs.h"
#include "gui/contacts/ContactsPage.h"
#include "gui/select/TFAddFilter.h"
#include "gui/select/TFFilter.h"
#include "gui/select/TFListFilter.h"
#include "select/BirthdaySelection.h"
#include "select/RecipientSelection.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

SelectionController::SelectionController(ContactsPage &page, TDModule &module, RowDialogs &rowDialogs,
                                         RecipientSelection &selection, Dialogs &dialogs,
                                         const CurrentLanguage &language, Clock today, QObject *parent)
    : QObject(parent), page_(&page), module_(module), rowDialogs_(rowDialogs), selection_(selection),
      dialogs_(dialogs), language_(language),
      today_(today ? std::move(today) : Clock([] { return QDate::currentDate(); })),
      commands_(module, selection, dialogs, language) {
  setObjectName(QStringLiteral("SelectionController"));
  // The factory captures the module, the dialogs and the language by reference. The destructor
  // clears this registration, so RowDialogs keeps no factory once the controller is gone.
  rowDialogs.setDialog(module.IBFilter, [&module, &dialogs, &language](QWidget *parent) {
    return new TFAddFilter(&module.IBFilter, dialogs, language.set(), parent);
  });
  connectGuarded(dialogs_, page.tbFilter, &QToolButton::clicked, this, &SelectionController::tbFilterClick);
  connectGuarded(dialogs_, page.PMFilter, &QMenu::aboutToShow, this, &SelectionController::PMFilterPopup);
}

SelectionController::~SelectionController() {
  rowDialogs_.setDialog(module_.IBFilter, {});
}

void SelectionController::tbFilterClick() {
  // page_ is a QPointer: once the page is destroyed, the dialog opens without a parent.
  TFFilter dialog(module_.IBFields, module_.IBOper, commands_, dialogs_, language_.set(),
                  page_ ? page_->window() : nullptr);
  dialog.exec();
}

void SelectionController::PMFilterPopup() {
  QMenu *menu = page_->PMFilter;
  menu->clear(); // deletes the items it owns
  using Action = FilterMenuItem::Action;
  for (const FilterMenuItem &entry : commands_.PMFilterPopup()) {
    // Plain actions: their captions are the filters' names and [Constant] texts, not
    // [TMenuItem] keys of their own.
    auto *item = new QAction(entry.caption, menu);
    item->setObjectName(entry.name);
    item->setProperty("tag", entry.tag);
    item->setSeparator(entry.separator);
    item->setEnabled(entry.enabled);
    // An entry becomes checkable only when it is checked, so an unchecked entry shows no check
    // mark at all.
    item->setCheckable(entry.checked);
    item->setChecked(entry.checked);
    switch (entry.action) {
    case Action::ApplySaved:
      // The item itself is captured, and its tag, the saved filter's ID, is read when the item is
      // triggered.
      connectGuarded(dialogs_, item, &QAction::triggered, this, [this, item] { FilterClick(item); });
      break;
    case Action::BirthDay:
      connectGuarded(dialogs_, item, &QAction::triggered, this, &SelectionController::pmBirthDayClick);
      break;
    case Action::RemoveFilter:
      connectGuarded(dialogs_, item, &QAction::triggered, this, &SelectionController::BreakFiltClick);
      break;
    case Action::ListFilters:
      connectGuarded(dialogs_, item, &QAction::triggered, this, &SelectionController::ListFiltClick);
      break;
    // Items with Action::None are added to the menu but get no handler.
    case Action::None:
      break;
    }
    menu->addAction(item);
  }
}

void SelectionController::FilterClick(QAction *item) {
  // toInt gives 0 when the tag is missing or not a number.
  commands_.FilterClick(item->property("tag").toInt());
}

void SelectionController::pmBirthDayClick() {
  ContactListFilter &list = commands_.contactList();
  try {
    const QDate today = today_();
    // The statement runs before CurrentFilter is set, so a failing statement leaves the previous
    // filter in place until the failure path below clears it.
    list.applyStatement(birthdaySelectSql(today));
    selection_.setCurrentFilter(birthdayCondition(today));
    return;
  } catch (const AppError &) {
    // The operator is told the selection failed; the database's text would not help here.
  }
  // Failure path for AppError only; other exceptions pass through. The current filter is cleared
  // and the list's filter removed, so the contact list and CurrentFilter agree again before
  // stParamFilter is shown.
  selection_.clearCurrentFilter();
  list.remove();
  const auto texts = language_.texts();
  dialogs_.message(texts->stError, texts->stParamFilter, Dialogs::Icon::Information);
}

void SelectionController::BreakFiltClick() {
  commands_.BreakFiltClick();
}

void SelectionController::ListFiltClick() {
  TFListFilter dialog(&module_.IBFilter, dialogs_, language_.set(), page_ ? page_->window() : nullptr);
  dialog.exec();
}
