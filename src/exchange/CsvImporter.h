#pragma once
// The CSV import: one new contact per line of a read file, in the group given, with the
// columns chosen in the import dialog. The statement runs in a transaction of its own that
// commits at the end; a refused line (a value longer than its column, any other refusal of
// the database, or a text the Windows Cyrillic code page cannot hold) stops the import
// there with the error, and the lines before it stay stored. A stop request ends it before
// the next line, and the lines before stay stored too.
//
// It asks the operator nothing, so it may run off the window thread: a birth date that does
// not read as a date in the operator's short date format (an empty text included) leaves
// that contact without one and is counted in the result, told once at the end
// (messages()). A line with fewer fields than a chosen column gets NULL in that contact
// field.
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <stop_token>

class Attachment;
class TwfCSV;
struct ImportColumns;
struct LangConstants;

class CsvImporter {
public:
  struct Result {
    int inserted = 0;
    int lines = 0;              // the lines there were to import
    QList<int> unreadableDates; // file lines (from 1) whose birth date was left empty
    bool cancelled = false;     // stopped before the last line
  };
  // Told the lines handled so far and the lines there are, every progressStep lines and
  // at the end; runs on the importing thread.
  using Progress = std::function<void(int done, int lines)>;
  static constexpr int progressStep = 1000;
  // The line numbers a summary lists before "…".
  static constexpr int listedLines = 10;

  // texts: the [Constant] texts of the current language (stCsvCharset, stNoGroup).
  // locale: the operator's regional settings.
  CsvImporter(Attachment &db, const LangConstants &texts, const QLocale &locale = QLocale());

  // Imports reader's lines, from line 1 when columns.titleLine, else from line 0, into the
  // group with ID group. A NULL group throws CsvImportError (stNoGroup) and inserts nothing.
  Result run(const TwfCSV &reader, const ImportColumns &columns, const QVariant &group,
             std::stop_token stop = {}, const Progress &progress = {});

  // What the operator is told once an import has ended: the birth dates left empty
  // (stDateUnread, or stDatesUnread with at most listedLines line numbers and "…"), and
  // after a stop how many contacts were imported (stImportCancelled). Empty when all went
  // through.
  static QStringList messages(const Result &result, const LangConstants &texts);

private:
  Attachment &db_;
  const LangConstants &texts_;
  QLocale locale_;
};
