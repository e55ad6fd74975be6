/*
 * Runs the contact list's query in a transaction that commits when it ends, and streams each
 * fetched row into an XlsxWorkbook. Row 0 holds the field titles and each later row holds one
 * contact. Each ExportField maps output column k to a source column of the query row. writeCell
 * picks the cell kind from that source column's declared type. fileNameFor stands apart: it only
 * normalises the name chosen in the save dialog.
 */
#include "exchange/SpreadsheetExport.h"

#include "data/Query.h"
#include "data/Transaction.h"
#include "exchange/ContactListQuery.h"
#include "exchange/ExchangeError.h"
#include "exchange/ExportField.h"
#include "exchange/XlsxWorkbook.h"

#include <QDateTime>

namespace spreadsheet_export {

// "report" becomes "report.xlsx", while "Report.XLSX" is returned unchanged.
QString fileNameFor(const QString &chosen) {
  return chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ? chosen
                                                                       : chosen + QStringLiteral(".xlsx");
}

namespace {
void writeCell(XlsxWorkbook &book, int row, int column, const QVariant &value, ColumnType type) {
  // An invalid or null value writes nothing, so the cell stays empty rather than holding "0" or an
  // empty text.
  if (!value.isValid() || value.isNull())
    return;
  switch (type) {
  case ColumnType::Integer:
  case ColumnType::BigInt:
  case ColumnType::Double:
    book.writeNumber(row, column, value.toDouble());
    break;
  case ColumnType::Date:
    book.writeDate(row, column, value.toDate());
    break;
  case ColumnType::Time:
    book.writeTime(row, column, value.toTime());
    break;
  case ColumnType::Timestamp: {
    const QDateTime dt = value.toDateTime();
    book.writeDateTime(row, column, dt.date(), dt.time());
    break;
  }
  // Every other column type is written as its QVariant text.
  default:
    book.writeText(row, column, value.toString());
  }
}
} // namespace

int write(Attachment &db, const ContactListQuery &contacts, const QList<ExportField> &fields,
          const QString &path, const QString &noFieldsText) {
  // Checked before the transaction opens, so an empty field list reads nothing and creates no
  // workbook.
  if (fields.isEmpty())
    throw ExportError(noFieldsText);
  Transaction transaction(db, Transaction::Ending::Commit);
  Query query(transaction, contacts.sql);
  query.setParams(contacts.params);
  query.open();
  const QList<Column> &columns = query.columns();

  XlsxWorkbook book(path);
  for (int k = 0; k < fields.size(); ++k)
    book.writeText(0, k, fields[k].title);
  // rows is both the count returned and the sheet row of the current contact, because row 0 holds
  // the titles: the third contact lands in row 3.
  int rows = 0;
  while (query.fetch()) {
    ++rows;
    const QList<QVariant> &row = query.row();
    for (int k = 0; k < fields.size(); ++k) {
      const int c = fields[k].column;
      // A field whose column is negative or past the row's width leaves its cell empty instead of
      // failing; columns is indexed by the same c as the row.
      if (c >= 0 && c < row.size())
        writeCell(book, rows, k, row[c], columns[c].type);
    }
  }
  book.close();
  return rows;
}

} // namespace spreadsheet_export
