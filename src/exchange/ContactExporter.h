#pragma once
// What the field choice dialog does on OK in its export modes, without its widgets: the
// listed contacts (the contact list's rows as they stand: current group, filter in force,
// list order) with the ticked fields, to a CSV file or a new spreadsheet. With no field
// ticked either export shows nothing and throws ExportError(stNoExportFields).
//
//   toCsv(entries)          mode 1: asks for the file name; nothing when cancelled
//   toSpreadsheet(entries)  mode 2: asks for the file name; nothing when cancelled; the
//                           window then opens the workbook with the desktop's program
#include "exchange/FieldChoice.h"

#include <QLocale>
#include <QString>

#include <optional>

class Attachment;
class DataSet;
class Dialogs;
struct LangConstants;

class ContactExporter {
public:
  // The save dialogs' filters.
  static const QString csvFilter;
  static const QString spreadsheetFilter;

  // contacts: the contact list; texts: the [Constant] texts of the current language.
  ContactExporter(Attachment &db, DataSet &contacts, Dialogs &dialogs, const LangConstants &texts,
                  const QLocale &locale = QLocale());

  // Asks for the file name (filter csvFilter) and writes fileNameFor(name); returns the path
  // written, or nothing when the operator cancelled.
  std::optional<QString> toCsv(const QList<field_choice::Entry> &entries);
  // Asks for the file name (filter spreadsheetFilter) and writes the workbook to
  // spreadsheet_export::fileNameFor(name); returns the path written, or nothing when the
  // operator cancelled. Personal data never goes through a temporary folder.
  std::optional<QString> toSpreadsheet(const QList<field_choice::Entry> &entries);

private:
  Attachment &db_;
  DataSet &contacts_;
  Dialogs &dialogs_;
  const LangConstants &texts_;
  QLocale locale_;
};
