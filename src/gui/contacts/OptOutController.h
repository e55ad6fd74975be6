#pragma once
// The opt-out list on the contacts page: the grid's context menu puts the numbers of the
// selected contacts on the list or takes them off, imports a list of numbers from a file
// (one a line, or a CSV file's first column) and shows the list in a small dialog. Every
// outcome is told through Dialogs.
#include <QObject>

class Attachment;
class DataSet;
class Dialogs;
class QAction;
class QDialog;
class QTableView;

class OptOutController : public QObject {
  Q_OBJECT
public:
  // grid shows the rows of contacts; db is where the list lives.
  OptOutController(QTableView &grid, DataSet &contacts, Attachment &db, Dialogs &dialogs,
                   QObject *parent = nullptr);

  void optOutSelected();
  void optInSelected();
  void importList();
  // Opens the list's dialog (not modal: it closes itself) and returns it.
  QDialog *showList();

  QAction *actOptOut, *actOptIn, *actImport, *actShow;

private:
  QStringList selectedPhones() const;

  QTableView &grid_;
  DataSet &contacts_;
  Attachment &db_;
  Dialogs &dialogs_;
};
