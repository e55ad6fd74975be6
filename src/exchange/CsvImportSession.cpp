/*
 * Does the import dialog's work without its widgets. load() replaces the reader, points the
 * preview at it and resets the column choices. import() hands the reader and the choices to a
 * fresh CsvImporter. finish() drops the reader, reads the contact list again and shows the
 * importer's messages. The preview holds only a pointer to the reader, so each step that drops or
 * replaces the reader first detaches the preview.
 */
#include "exchange/CsvImportSession.h"

#include "common/Dialogs.h"
#include "common/LangConstants.h"
#include "data/DataSet.h"
#include "exchange/ExchangeError.h"
#include "exchange/TwfCSV.h"

#include <algorithm>
#include <exception>

namespace {
const QString title = QStringLiteral("Brisklane");
} // namespace

CsvImportSession::CsvImportSession(Attachment &db, DataSet &groups, DataSet &contacts, Dialogs &dialogs,
                                   const LangConstants &texts, const QLocale &locale)
    : db_(db), groups_(groups), contacts_(contacts), dialogs_(dialogs), texts_(texts), locale_(locale) {}

CsvImportSession::~CsvImportSession() {
  // The preview keeps a raw pointer to reader_, so it is cut loose before the reader goes with the
  // session.
  preview_.setReader(nullptr);
}

bool CsvImportSession::load(const QString &fileName) {
  // Detaching first means the preview never points at the reader that make_unique is about to
  // free.
  preview_.setReader(nullptr);
  reader_ = std::make_unique<TwfCSV>();
  QString failure;
  try {
    reader_->ReadFile(fileName);
  } catch (const CsvUnclosedQuote &e) {
    failure = texts_.stCsvQuote.arg(e.line());
  } catch (const CsvReadError &e) {
    failure = e.text();
  }
  // A failed read discards the reader, so linesToImport() then gives 0 and import() returns an
  // empty Result.
  if (!failure.isEmpty()) {
    reader_.reset();
    columns_ = ImportColumns::defaults(0);
    dialogs_.message(title, failure, Dialogs::Icon::Information);
    return false;
  }
  preview_.setReader(reader_.get());
  columns_ = ImportColumns::defaults(preview_.columnCount());
  return true;
}

int CsvImportSession::linesToImport() const {
  // Example: 11 records with a title line give 10 lines; a file with no records and a title line
  // gives 0, not -1.
  return reader_ ? std::max(0, reader_->RecordCount - (columns_.titleLine ? 1 : 0)) : 0;
}

QVariant CsvImportSession::currentGroup() const {
  return groups_.isOpen() && groups_.currentRow() >= 0 ? groups_.value(QStringLiteral("ID")) : QVariant();
}

CsvImporter::Result CsvImportSession::import(const QVariant &group, std::stop_token stop,
                                             const CsvImporter::Progress &progress) const {
  if (!reader_)
    return {};
  return CsvImporter(db_, texts_, locale_).run(*reader_, columns_, group, stop, progress);
}

void CsvImportSession::finish(const CsvImporter::Result &result) {
  preview_.setReader(nullptr);
  reader_.reset();
  std::exception_ptr failure;
  try {
    contacts_.close();
    contacts_.open();
  } catch (...) {
    // The exception is held so that the messages below are still shown before it is rethrown.
    failure = std::current_exception(); // the operator still learns what was imported
  }
  for (const QString &message : CsvImporter::messages(result, texts_))
    dialogs_.message(title, message, Dialogs::Icon::Information);
  if (failure)
    std::rethrow_exception(failure);
}
