/*
 * Lists the templates by name in a grid that cannot be edited and allows one row to be selected,
 * with buttons to rename, delete and close. The grid's selection model is attached to the model,
 * and both action buttons act on the set's current row through the set's own edit and delete
 * rules.
 */
#include "gui/message/TFListTemplate.h"

#include "common/Dialogs.h"
#include "data/DataSet.h"
#include "data/DataSetModel.h"
#include "gui/base/Guarded.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFListTemplate::TFListTemplate(const QString &formName, DataSet *rows, Dialogs &dialogs,
                               SharedLanguage language, QWidget *parent)
    : TFParentForm(formName, dialogs, std::move(language), parent), rows_(rows),
      model_(new DataSetModel(rows, this)) {
  DBTemplGrid = new QTableView(this);
  DBTemplGrid->setObjectName(QStringLiteral("DBTemplGrid"));
  DBTemplGrid->setModel(model_);
  // No cell can be edited in the grid; changes are made only through the buttons.
  DBTemplGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBTemplGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBTemplGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  DBTemplGrid->verticalHeader()->hide();
  DBTemplGrid->horizontalHeader()->setStretchLastSection(true);
  // Only the name is shown.
  for (int c = 0; c < model_->columnCount(); ++c)
    DBTemplGrid->setColumnHidden(c, c != model_->columnOf(QStringLiteral("NAME")));
  // The NAME column's header takes its caption from the language in force.
  model_->setHeaderTitle(QStringLiteral("NAME"),
                         this->language()->text(QStringLiteral("Other"), QStringLiteral("FieldTplName")));
  model_->attachSelectionModel(DBTemplGrid->selectionModel());
  // Any error the model reports is shown as an error message; the first argument is not used.
  connect(model_, &DataSetModel::errorOccurred, this, [this](const QString &, const QString &text) {
    this->dialogs().message(QStringLiteral("Brisklane"), text, Dialogs::Icon::Error);
  });

  butTplRename = new QPushButton(QStringLiteral("Переименовать"), this);
  butTplRename->setObjectName(QStringLiteral("butTplRename"));
  butTplDel = new QPushButton(QStringLiteral("Удалить"), this);
  butTplDel->setObjectName(QStringLiteral("butTplDel"));
  butTplClose = new QPushButton(QStringLiteral("Закрыть"), this);
  butTplClose->setObjectName(QStringLiteral("butTplClose"));
  // Guarded, so a throw from either handler is reported instead of escaping the event loop.
  connectGuarded(dialogs, butTplRename, &QPushButton::clicked, this, &TFListTemplate::butTplRenameClick);
  connectGuarded(dialogs, butTplDel, &QPushButton::clicked, this, &TFListTemplate::butTplDelClick);
  connect(butTplClose, &QPushButton::clicked, this, &QDialog::accept);

  auto *buttons = new QVBoxLayout;
  buttons->addWidget(butTplRename);
  buttons->addWidget(butTplDel);
  buttons->addStretch();
  buttons->addWidget(butTplClose);
  auto *layout = new QHBoxLayout(this);
  layout->addWidget(DBTemplGrid, 1);
  layout->addLayout(buttons);
  resize(420, 300);
  applyLanguage();
}

// Needs an open set with a current row; otherwise the click does nothing.
void TFListTemplate::butTplRenameClick() {
  if (rows_ && rows_->isOpen() && rows_->currentRow() >= 0)
    rows_->edit(); // its after-edit rule opens the name dialog
}

// Like rename, this ignores the click without an open set and a current row.
void TFListTemplate::butTplDelClick() {
  if (rows_ && rows_->isOpen() && rows_->currentRow() >= 0)
    rows_->remove(); // its before-delete rule asks first
}
