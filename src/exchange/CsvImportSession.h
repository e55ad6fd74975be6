#pragma once
// Everything the CSV import dialog does, without its widgets: read the chosen file, give
// the preview grid and the column choices, import into the current group and, at the end,
// read the contact list again and tell what the import leaves to say. The dialog shows
// preview(), fills every column choice with columnLetters(), mirrors columns() in
// cbx1..cbx7 and cbTitle, and ends with finish() once.
//
//   load(FileName)          FormShow: read the file; a file that cannot be read shows its
//                           error, leaves the preview empty and discards the reader
//   preview()               the StringGrid's rows (at most ten lines, 26 columns)
//   columnLetters()         "A", "B", ... one per grid column
//   columns()               cbx1..cbx7 (A..G preselected where the grid has the column), cbTitle
//   currentGroup()          as OK is pressed: the group to import into
//   import(group, stop)     the import itself; may run off the window thread
//   finish(result)          FormClose: reopen the contact list, discard the reader, tell
//                           the result's messages
#include "exchange/CsvImporter.h"
#include "exchange/CsvPreviewModel.h"
#include "exchange/ImportColumns.h"

#include <QLocale>
#include <QString>
#include <QVariant>

#include <memory>
#include <stop_token>

class Attachment;
class DataSet;
class Dialogs;
class TwfCSV;
struct LangConstants;

class CsvImportSession {
public:
  // groups: the group list (its current row is the group imported into); contacts: the
  // contact list, read again when the dialog closes.
  CsvImportSession(Attachment &db, DataSet &groups, DataSet &contacts, Dialogs &dialogs,
                   const LangConstants &texts, const QLocale &locale = QLocale());
  ~CsvImportSession();
  CsvImportSession(const CsvImportSession &) = delete;
  CsvImportSession &operator=(const CsvImportSession &) = delete;

  // Reads fileName and sets the column choices to their opening state. Returns false when
  // the file cannot be read or holds a quoted field that is never closed; its error has
  // then been shown (title "Brisklane").
  bool load(const QString &fileName);
  // The reader while the dialog is open; null before load, after a failed load and after finish.
  const TwfCSV *reader() const { return reader_.get(); }

  CsvPreviewModel &preview() { return preview_; }
  QStringList columnLetters() const { return preview_.columnLetters(); }
  ImportColumns &columns() { return columns_; }
  const ImportColumns &columns() const { return columns_; }
  // The lines OK would import.
  int linesToImport() const;

  // Window thread: the ID of the group current in the group list; NULL without one.
  QVariant currentGroup() const;
  // Imports the read lines (nothing without a reader) with columns() into group; see
  // CsvImporter::run. Touches neither the windows nor the data sets, so it may run on a
  // worker thread while the window thread leaves the session alone.
  CsvImporter::Result import(const QVariant &group, std::stop_token stop = {},
                             const CsvImporter::Progress &progress = {}) const;
  // Window thread, once the import has ended or was never run: discards the reader and
  // reopens the contact list (so the contacts stored show, also after a failure), then
  // shows result's messages. Throws when the contact list cannot be read.
  void finish(const CsvImporter::Result &result = {});

private:
  Attachment &db_;
  DataSet &groups_;
  DataSet &contacts_;
  Dialogs &dialogs_;
  const LangConstants &texts_;
  QLocale locale_;
  std::unique_ptr<TwfCSV> reader_;
  CsvPreviewModel preview_;
  ImportColumns columns_ = ImportColumns::defaults(0);
};
