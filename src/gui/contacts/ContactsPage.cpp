/*
 * Builds the contacts page's widgets: a toolbar of import, export, filter, field, insert, edit and
 * delete buttons with the import, export and filter menus, and below it a fixed-width groups grid
 * beside a stretching contacts grid. Each widget gets its object name through the ui helpers and
 * is kept in a public member. The page only creates and lays out its widgets. Their behaviour is
 * connected from outside, as ContactsController does with tbFields, the page's shown signal and
 * the two grids.
 */
#include "gui/contacts/ContactsPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace {
// Both grids are read-only and select whole rows, one row at a time. Tab moves between cells
// instead of leaving the grid, and rows start at a default height of 22 pixels.
QTableView *grid(QWidget *parent, const QString &name) {
  auto *g = ui::make<QTableView>(parent, name);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setTabKeyNavigation(true);
  g->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  g->verticalHeader()->setDefaultSectionSize(22);
  return g;
}
} // namespace

// The page is registered under the name TS1 with NotifyingPage, whose shown signal the contacts
// controller uses to refresh titles and column visibility.
ContactsPage::ContactsPage(QWidget *parent) : NotifyingPage("TS1", parent) {
  ToolBar1 = ui::make<QToolBar>(this, "ToolBar1");
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

  // The menus are created before the buttons so that each menu button can be handed its menu;
  // PMFilter gets no items here.
  PMImport = ui::menu(this, "PMImport");
  pmCSV2 = ui::menuItem(PMImport, "pmCSV2", "CSV");
  pmMSOutlook = ui::menuItem(PMImport, "pmMSOutlook", "MS Outlook");
  pmEmail = ui::menuItem(PMImport, "pmEmail", "E-mail");
  PMExport = ui::menu(this, "PMExport");
  MSExcel1 = ui::menuItem(PMExport, "MSExcel1", "MS Excel");
  CSV1 = ui::menuItem(PMExport, "CSV1", "CSV");
  PMFilter = ui::menu(this, "PMFilter");

  const QStyle *s = style();
  tbImport =
      ui::menuButton(ToolBar1, "tbImport", "Импорт", PMImport, s->standardIcon(QStyle::SP_DialogOpenButton));
  // Separators are made as tool buttons so that the loop below can add every toolbar entry the
  // same way.
  ToolButton3 = ui::toolSeparator(ToolBar1, "ToolButton3");
  tbExport =
      ui::menuButton(ToolBar1, "tbExport", "Экспорт", PMExport, s->standardIcon(QStyle::SP_DialogSaveButton));
  tbFilter = ui::menuButton(ToolBar1, "tbFilter", "Фильтр", PMFilter,
                            s->standardIcon(QStyle::SP_FileDialogContentsView));
  // The import and export buttons do nothing of their own: a click anywhere on them opens
  // their menu. The filter button keeps its arrow, its main part opening the filter builder.
  for (QToolButton *b : {tbImport, tbExport})
    b->setPopupMode(QToolButton::InstantPopup);
  ToolButton7 = ui::toolSeparator(ToolBar1, "ToolButton7");
  tbFields = ui::toolButton(ToolBar1, "tbFields", "Поля", s->standardIcon(QStyle::SP_FileDialogDetailedView));
  ToolButton1 = ui::toolSeparator(ToolBar1, "ToolButton1");
  tbInsert =
      ui::toolButton(ToolBar1, "tbInsert", "Добавить", s->standardIcon(QStyle::SP_FileDialogNewFolder));
  tbEdit =
      ui::toolButton(ToolBar1, "tbEdit", "Редактировать", s->standardIcon(QStyle::SP_FileDialogInfoView));
  tbDelete = ui::toolButton(ToolBar1, "tbDelete", "Удалить", s->standardIcon(QStyle::SP_TrashIcon));
  // This list fixes the left-to-right order of the toolbar entries.
  for (QToolButton *b : {tbImport, ToolButton3, tbExport, tbFilter, ToolButton7, tbFields, ToolButton1,
                         tbInsert, tbEdit, tbDelete})
    ToolBar1->addWidget(b);

  DBGridGroups = grid(this, "DBGridGroups");
  // The groups grid keeps a fixed width of 153 pixels, so only the contacts grid, with its stretch
  // factor of 1, grows with the window.
  DBGridGroups->setFixedWidth(153);
  DBGridContacts = grid(this, "DBGridContacts");

  auto *grids = new QHBoxLayout;
  grids->addWidget(DBGridGroups);
  grids->addWidget(DBGridContacts, 1);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(ToolBar1);
  // The grids row gets stretch 1, so the toolbar keeps its natural height and the grids take the
  // remaining space.
  layout->addLayout(grids, 1);
}
