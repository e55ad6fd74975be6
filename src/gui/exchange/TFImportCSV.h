#pragma once
// The CSV import dialog: the first lines of the chosen file in a preview grid, a column
// choice per contact field with its clear button, and the title line tick. Showing it reads
// FileName. OK (Button2) imports into the group current then, off the window thread: the
// choices are locked, the progress bar pbImport counts the lines, and Cancel (Button1), Esc
// or the window's close button stop the import after the line in hand, keeping the lines
// stored. The dialog closes once the import has ended (at once on Cancel before it); in
// every case the contact list is read again and the operator is told what the import
// leaves to say (birth dates left empty, how many contacts a stopped import stored). The
// work itself is CsvImportSession's.
//
// An error of the import (a refused line, a text the code page cannot hold) goes to the
// general error report.
#include "exchange/CsvImportSession.h"
#include "exchange/ImportColumns.h"
#include "gui/base/TFParentForm.h"

#include <QLocale>
#include <QString>

#include <array>
#include <memory>

class Attachment;
class BackgroundJob;
class DataSet;
class Dialogs;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;

class TFImportCSV : public TFParentForm {
  Q_OBJECT
public:
  // groups: the group list, whose current row is the group imported into; contacts: the
  // contact list, read again when the dialog closes. The import speaks in language's texts.
  TFImportCSV(Attachment &db, DataSet &groups, DataSet &contacts, Dialogs &dialogs, SharedLanguage language,
              const QLocale &locale = QLocale(), QWidget *parent = nullptr);
  ~TFImportCSV() override;

  QGroupBox *gbxImport;
  QLabel *lbImPhone, *lbImName, *lbImBirth, *lbImField1, *lbImField2, *lbImField3, *lbImField4;
  QComboBox *cbx1, *cbx2, *cbx3, *cbx4, *cbx5, *cbx6, *cbx7;
  QToolButton *sb1, *sb2, *sb3, *sb4, *sb5, *sb6, *sb7;
  QCheckBox *cbTitle;
  QTableView *StringGrid;
  QProgressBar *pbImport; // shown while the import goes
  QPushButton *Button1;   // Cancel
  QPushButton *Button2;   // OK

  // The file chosen before the dialog opens.
  QString FileName;

  // The column choice cbx<n> and the clear button sb<n>, n from 1 to 7.
  QComboBox *columnChoice(int n) const { return choices_.at(n - 1); }
  QToolButton *clearButton(int n) const { return clearButtons_.at(n - 1); }
  // The choices as the dialog shows them now.
  ImportColumns columns() const;
  CsvImportSession &session() { return session_; }

  // Reads FileName and fills the grid and the column choices; runs when the dialog is first shown.
  void FormShow();
  // The shared handler of the clear buttons: button n (its tag) clears cbx<n>.
  void sb1Click(int tag);
  // The import in hand is going (from OK until it has ended).
  bool importing() const { return importing_; }
  // Reads the contact list again, discards the reader and tells result's messages; runs
  // once, as the dialog closes.
  void FormClose(const CsvImporter::Result &result);

  // OK starts the import and leaves the dialog open until it ends; any other result stops
  // an import that is going, or else closes the dialog and runs FormClose.
  void done(int result) override;

protected:
  void showEvent(QShowEvent *event) override;

private:
  void startImport();
  void importEnded();
  void closeWith(int result, const CsvImporter::Result &outcome);

  CsvImportSession session_;
  // Written by the import's thread, read on the window thread once the job has ended.
  CsvImporter::Result outcome_;
  // Declared after the session its job works on, so it is stopped and joined first.
  std::unique_ptr<BackgroundJob> importJob_;
  bool importing_ = false;
  std::array<QComboBox *, ImportColumns::fieldCount> choices_{};
  std::array<QToolButton *, ImportColumns::fieldCount> clearButtons_{};
  bool shown_ = false;
  bool closed_ = false;
};
