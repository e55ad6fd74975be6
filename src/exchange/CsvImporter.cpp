/*
 * Turns each record of a read CSV file into one contact insert, all inside a single committing
 * transaction, with the chosen columns mapped to contact fields. Each field except the birth date
 * must fit the Cyrillic code page, or the run throws at that line. Birth dates go through
 * DateReader, which tries the locale's short format and then a form without leading zeros, and
 * caches the result for each text. Unreadable dates are gathered as file line numbers, and
 * messages() turns them and any cancellation into the texts shown afterwards.
 */
#include "exchange/CsvImporter.h"

#include "common/Cp1251.h"
#include "common/LangConstants.h"
#include "compose/FieldFormatter.h"
#include "data/Transaction.h"
#include "exchange/ContactInsert.h"
#include "exchange/ExchangeError.h"
#include "exchange/ImportColumns.h"
#include "exchange/TwfCSV.h"

#include <QHash>

#include <algorithm>

namespace {

// Reads birth dates in the operator's short date format. Leading zeros may be left out
// ("5.3.1980" for "05.03.1980"), as desktop date input allows. Contacts share birthdays,
// so each distinct text is read once.
class DateReader {
public:
  explicit DateReader(const QLocale &locale) : locale_(locale) {
    const QString format = FieldFormatter(locale).dateFormat();
    formats_ << format;
    QString relaxed = format;
    // Example: "dd.MM.yyyy" becomes "d.M.yyyy". A format without dd or MM stays the same and is
    // not added a second time.
    relaxed.replace(QStringLiteral("dd"), QStringLiteral("d"))
        .replace(QStringLiteral("MM"), QStringLiteral("M"));
    if (relaxed != format)
      formats_ << relaxed;
  }

  QDate read(const QString &text) {
    auto it = cache_.constFind(text);
    if (it != cache_.constEnd())
      return *it;
    QDate date;
    // The strict format is tried first and the first valid date wins. An invalid QDate is cached
    // as well, so the same bad text is never parsed twice.
    for (const QString &format : formats_) {
      date = locale_.toDate(text, format);
      if (date.isValid())
        break;
    }
    // Past 65536 distinct texts the whole cache starts over, which bounds its memory.
    if (cache_.size() > 65536)
      cache_.clear();
    cache_.insert(text, date);
    return date;
  }

private:
  QLocale locale_;
  QStringList formats_;
  QHash<QString, QDate> cache_;
};

} // namespace

CsvImporter::CsvImporter(Attachment &db, const LangConstants &texts, const QLocale &locale)
    : db_(db), texts_(texts), locale_(locale) {}

CsvImporter::Result CsvImporter::run(const TwfCSV &reader, const ImportColumns &columns,
                                     const QVariant &group, std::stop_token stop, const Progress &progress) {
  // The group is checked before the transaction opens, so a missing group touches nothing.
  if (!group.isValid() || group.isNull())
    throw CsvImportError(texts_.stNoGroup);
  DateReader dates(locale_);

  // Commits the lines stored before a refused one as well.
  Transaction transaction(db_, Transaction::Ending::Commit);
  ContactInsert insert(transaction, group);

  Result result;
  // With a title line, record 0 is skipped: 11 records give 10 lines, taken from index 1 to 10.
  const int first = columns.titleLine ? 1 : 0;
  result.lines = std::max(0, reader.RecordCount - first);
  for (int i = first; i < reader.RecordCount; ++i) {
    // The stop is checked before each line, so the lines already inserted are committed at the
    // end.
    if (stop.stop_requested()) {
      result.cancelled = true;
      break;
    }
    const QStringList &fields = reader.Records.at(i);
    // NULL where no column is chosen or the line has no such field.
    auto field = [&](ImportColumns::Field f) -> QVariant {
      const int c = columns.column[f];
      return c >= 0 && c < fields.size() ? QVariant(fields.at(c)) : QVariant();
    };
    ContactInsert::Fields values;
    // The birth date is left out here because it is converted below rather than checked against
    // the code page.
    for (int f = 0; f < ImportColumns::fieldCount; ++f) {
      if (f == ImportColumns::BirthDate)
        continue;
      const QVariant value = field(ImportColumns::Field(f));
      if (value.isValid()) {
        const QString text = value.toString();
        // Throwing here ends the run mid-file. The error names the file line and the first
        // character that cannot be encoded.
        const qsizetype bad = cp1251::firstUnencodable(text);
        if (bad >= 0)
          throw CsvImportError(
              texts_.stCsvCharset.arg(reader.fileLine(i)).arg(cp1251::characterAt(text, bad)));
      }
      values[f] = value;
    }
    if (columns.column[ImportColumns::BirthDate] >= 0) {
      // A chosen column that this line lacks gives an empty text, which reads as no date and is
      // counted.
      const QDate date = dates.read(field(ImportColumns::BirthDate).toString());
      if (date.isValid())
        values[ImportColumns::BirthDate] = date;
      else
        result.unreadableDates.append(reader.fileLine(i));
    }
    insert.insert(values);
    ++result.inserted;
    // Example: with 2500 lines, progress is told at 1000, 2000 and 2500. A run stopped at 1500
    // gets no final call.
    if (progress && (result.inserted % progressStep == 0 || result.inserted == result.lines))
      progress(result.inserted, result.lines);
  }
  transaction.commit();
  return result;
}

QStringList CsvImporter::messages(const Result &result, const LangConstants &texts) {
  QStringList out;
  const QList<int> &dates = result.unreadableDates;
  if (dates.size() == 1) {
    out << texts.stDateUnread.arg(dates.first());
  } else if (dates.size() > 1) {
    QStringList listed;
    // Example: 12 unreadable dates list the first 10 line numbers, then "…".
    for (int k = 0; k < std::min<int>(dates.size(), listedLines); ++k)
      listed << QString::number(dates[k]);
    if (dates.size() > listedLines)
      listed << QStringLiteral("…");
    out << texts.stDatesUnread.arg(dates.size()).arg(listed.join(QStringLiteral(", ")));
  }
  if (result.cancelled)
    out << texts.stImportCancelled.arg(result.inserted);
  return out;
}
