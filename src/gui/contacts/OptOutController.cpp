/*
 * Adds four context-menu entries to the contacts grid and carries them out: putting the phone
 * numbers of the selected rows onto the opt-out list or taking them off, importing numbers from a
 * text file, and showing the stored list. Each handler is connected through connectGuarded with
 * the controller's Dialogs. Each handler that changes the list reports the count it got back in a
 * message. The list lives in the database attachment and is read and written here through
 * OptOutList.
 */
#include "gui/contacts/OptOutController.h"

#include "common/Cp1251.h"
#include "common/Dialogs.h"
#include "data/DataSet.h"
#include "gui/base/Guarded.h"
#include "gui/base/Widgets.h"
#include "numbers/OptOutList.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSet>
#include <QStringDecoder>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString title = QStringLiteral("Brisklane");

// A list file in UTF-8 when it reads as such, else in the Windows Cyrillic code page.
QString decoded(const QByteArray &bytes) {
  // A fresh decoder is used on each call, so hasError covers the whole file. A file with any byte
  // sequence that is not valid UTF-8 is decoded again from the start as CP1251, so no partly
  // decoded UTF-8 text is returned.
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(bytes);
  return utf8.hasError() ? cp1251::decode(bytes) : text;
}

} // namespace

OptOutController::OptOutController(QTableView &grid, DataSet &contacts, Attachment &db, Dialogs &dialogs,
                                   QObject *parent)
    : QObject(parent), grid_(grid), contacts_(contacts), db_(db), dialogs_(dialogs) {
  // The actions, including the separator, are given the grid as their parent.
  actOptOut = new MenuItem(QStringLiteral("actOptOut"), QStringLiteral(u"Отказ от рассылки"), &grid);
  actOptIn = new MenuItem(QStringLiteral("actOptIn"), QStringLiteral(u"Снова получать рассылку"), &grid);
  auto *separator = new QAction(&grid);
  separator->setSeparator(true);
  actImport =
      new MenuItem(QStringLiteral("actImportOptOuts"), QStringLiteral(u"Импорт списка отказов..."), &grid);
  actShow = new MenuItem(QStringLiteral("actShowOptOuts"), QStringLiteral(u"Список отказов..."), &grid);
  // This order is the menu order; with ActionsContextMenu, the grid's actions become its
  // right-click menu.
  grid.addActions({actOptOut, actOptIn, separator, actImport, actShow});
  grid.setContextMenuPolicy(Qt::ActionsContextMenu);
  connectGuarded(dialogs_, actOptOut, &QAction::triggered, this, [this] { optOutSelected(); });
  connectGuarded(dialogs_, actOptIn, &QAction::triggered, this, [this] { optInSelected(); });
  connectGuarded(dialogs_, actImport, &QAction::triggered, this, [this] { importList(); });
  connectGuarded(dialogs_, actShow, &QAction::triggered, this, [this] { showList(); });
}

QStringList OptOutController::selectedPhones() const {
  const int phone = contacts_.fieldIndex(QStringLiteral("PHONE"));
  const QItemSelectionModel *selection = grid_.selectionModel();
  // With no PHONE field or no selection model there are no numbers, so the handlers return without
  // a message.
  if (phone < 0 || !selection)
    return {};
  // selectedIndexes gives one index per selected cell, so the set collapses them to rows; for
  // example, a row selected across twelve columns counts once.
  QSet<int> rows;
  for (const QModelIndex &index : selection->selectedIndexes())
    rows.insert(index.row());
  // With nothing selected, the current cell's row stands in for the selection.
  if (rows.isEmpty() && grid_.currentIndex().isValid())
    rows.insert(grid_.currentIndex().row());
  // The rows are sorted because QSet keeps no order, so the numbers come out in grid order.
  QList<int> ordered(rows.cbegin(), rows.cend());
  std::sort(ordered.begin(), ordered.end());
  QStringList phones;
  for (int row : ordered)
    phones << contacts_.value(row, phone).toString();
  return phones;
}

void OptOutController::optOutSelected() {
  const QStringList phones = selectedPhones();
  if (phones.isEmpty())
    return;
  // The current time is taken once for the whole batch, and the message shows the count that
  // OptOutList::add returns.
  const int added = OptOutList::add(db_, phones, QDateTime::currentDateTime());
  dialogs_.message(title, QStringLiteral(u"Добавлено в список отказов: %1").arg(added));
}

void OptOutController::optInSelected() {
  const QStringList phones = selectedPhones();
  if (phones.isEmpty())
    return;
  // The message shows the count that OptOutList::remove returns, not the number of selected rows.
  const int removed = OptOutList::remove(db_, phones);
  dialogs_.message(title, QStringLiteral(u"Убрано из списка отказов: %1").arg(removed));
}

void OptOutController::importList() {
  const QString path = dialogs_.openFileName(QStringLiteral(u"Импорт списка отказов"),
                                             QStringLiteral(u"Списки номеров (*.txt *.csv);;Все файлы (*)"));
  // An empty path ends the import without a message.
  if (path.isEmpty())
    return;
  QFile file(path);
  // A file that cannot be opened is reported with Qt's error text, and nothing is added.
  if (!file.open(QIODevice::ReadOnly)) {
    dialogs_.message(title, file.errorString(), Dialogs::Icon::Error);
    return;
  }
  // The whole file is read and decoded at once before numbersInText picks out the numbers; the
  // message then gives both how many numbers were found and how many were added.
  const QStringList numbers = OptOutList::numbersInText(decoded(file.readAll()));
  const int added = OptOutList::add(db_, numbers, QDateTime::currentDateTime());
  dialogs_.message(
      title,
      QStringLiteral(u"Номеров в файле: %1, добавлено в список отказов: %2").arg(numbers.size()).arg(added));
}

QDialog *OptOutController::showList() {
  // The entries are read once, when the dialog is built; the dialog does not refresh while it is
  // open.
  const QList<OptOutList::Entry> entries = OptOutList::entries(db_);
  auto *dialog = new QDialog(grid_.window());
  dialog->setObjectName(QStringLiteral("TFOptOuts"));
  dialog->setWindowTitle(QStringLiteral(u"Список отказов от рассылки"));
  // The dialog deletes itself when it closes, so the returned pointer is only good until then.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto *layout = new QVBoxLayout(dialog);
  auto *count = new QLabel(QStringLiteral(u"Номеров: %1").arg(entries.size()), dialog);
  count->setObjectName(QStringLiteral("lbOptOutCount"));
  layout->addWidget(count);
  auto *list = new QTreeWidget(dialog);
  list->setObjectName(QStringLiteral("tvOptOuts"));
  list->setRootIsDecorated(false);
  list->setHeaderLabels({QStringLiteral(u"Номер"), QStringLiteral(u"Добавлен")});
  for (const OptOutList::Entry &entry : entries)
    new QTreeWidgetItem(list, {entry.phone, entry.added.toString(QStringLiteral("dd.MM.yyyy HH:mm"))});
  list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(list);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
  // The Close button emits rejected, which closes the dialog; with delete-on-close set, the dialog
  // then deletes itself.
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog->resize(360, 420);
  // open() returns at once without running a local event loop, so the caller gets back the dialog
  // while it is still showing.
  dialog->open();
  return dialog;
}
