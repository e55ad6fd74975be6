/*
 * Exports the contact list's rows with the ticked fields to a CSV file or a spreadsheet. Both
 * methods check the field choice before asking for a file, so with no field ticked no dialog
 * appears. Cancelling the save dialog returns nullopt and writes nothing.
 */
#include "exchange/ContactExporter.h"

#include "common/Dialogs.h"
#include "common/LangConstants.h"
#include "exchange/ContactListQuery.h"
#include "exchange/CsvExport.h"
#include "exchange/ExchangeError.h"
#include "exchange/ExportField.h"
#include "exchange/SpreadsheetExport.h"

const QString ContactExporter::csvFilter = QStringLiteral("Файлы CSV (*.csv)");
const QString ContactExporter::spreadsheetFilter = QStringLiteral("Книги Excel (*.xlsx)");

ContactExporter::ContactExporter(Attachment &db, DataSet &contacts, Dialogs &dialogs,
                                 const LangConstants &texts, const QLocale &locale)
    : db_(db), contacts_(contacts), dialogs_(dialogs), texts_(texts), locale_(locale) {}

std::optional<QString> ContactExporter::toCsv(const QList<field_choice::Entry> &entries) {
  const QList<ExportField> fields = ExportField::ticked(entries);
  if (fields.isEmpty())
    throw ExportError(texts_.stNoExportFields);
  const QString chosen = dialogs_.saveFileName(QString(), csvFilter, QStringLiteral("csv"));
  if (chosen.isEmpty())
    return std::nullopt;
  // The path written is derived from the chosen name by fileNameFor, and that derived path is the
  // one returned, so it can differ from what the operator typed.
  const QString path = csv_export::fileNameFor(chosen);
  // The wait cursor covers only the write, after the dialog has closed.
  WaitCursor wait(dialogs_);
  csv_export::write(db_, ContactListQuery::of(contacts_), fields, path, locale_);
  return path;
}

std::optional<QString> ContactExporter::toSpreadsheet(const QList<field_choice::Entry> &entries) {
  const QList<ExportField> fields = ExportField::ticked(entries);
  if (fields.isEmpty())
    throw ExportError(texts_.stNoExportFields);
  const QString chosen = dialogs_.saveFileName(QString(), spreadsheetFilter, QStringLiteral("xlsx"));
  if (chosen.isEmpty())
    return std::nullopt;
  // The spreadsheet path is derived from the chosen name in the same way, by its own fileNameFor.
  const QString path = spreadsheet_export::fileNameFor(chosen);
  WaitCursor wait(dialogs_);
  spreadsheet_export::write(db_, ContactListQuery::of(contacts_), fields, path, texts_.stNoExportFields);
  return path;
}
