// The CSV reader on any bytes, with the separator chosen by the first byte: the file is read
// or refused for a quoted field never closed (only with a quotation mark in it); every line
// has at least one field and one that is not blank, the counts agree with the records, the
// file lines of the records rise, and an unquoted file keeps every character but the
// separators, line ends and blanks (blank lines are skipped, the blanks of other lines kept).
#include "FuzzCheck.h"

#include "exchange/ExchangeError.h"
#include "exchange/TwfCSV.h"

#include <algorithm>
#include <array>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static constexpr std::array<char, 4> separators{',', ';', '\t', '|'};
  TwfCSV csv;
  csv.Separator = separators[size > 0 ? data[0] % 4 : 0];
  const QByteArray bytes = size > 0 ? fuzz::bytes(data + 1, size - 1) : QByteArray();
  const QString text = TwfCSV::decode(bytes);
  try {
    csv.ReadBytes(bytes);
  } catch (const CsvUnclosedQuote &e) {
    FUZZ_CHECK(text.contains(u'"') && e.line() >= 1 && csv.Records.isEmpty() && csv.RecordCount == 0,
               QString::number(e.line()));
    return 0;
  }
  FUZZ_CHECK(csv.RecordCount == csv.Records.size(), QString());
  qsizetype widest = 0;
  qsizetype characters = 0;
  auto notBlank = [](QChar c) { return !c.isSpace(); };
  for (int i = 0; i < csv.Records.size(); ++i) {
    FUZZ_CHECK(!csv.Records[i].isEmpty(), QString::number(i));
    FUZZ_CHECK(csv.fileLine(i) >= 1 && (i == 0 || csv.fileLine(i) > csv.fileLine(i - 1)), QString::number(i));
    widest = std::max(widest, csv.Records[i].size());
    qsizetype shown = 0;
    for (const QString &field : csv.Records[i])
      shown += std::count_if(field.cbegin(), field.cend(), notBlank);
    FUZZ_CHECK(shown > 0, QString::number(i));
    characters += shown;
  }
  FUZZ_CHECK(csv.FieldCount == widest, QString::number(csv.FieldCount));
  if (!text.contains(u'"')) {
    qsizetype plain = 0;
    for (const QChar c : text)
      plain += c != QLatin1Char(csv.Separator) && notBlank(c);
    FUZZ_CHECK(characters == plain, QString::number(characters) + u' ' + QString::number(plain));
  }
  return 0;
}
