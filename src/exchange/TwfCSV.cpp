/*
 * ReadFile loads the whole file and hands the bytes to ReadBytes. ReadBytes resets all state,
 * decodes the text and calls split. split walks the text once, collecting fields per record while
 * keeping a running file-line counter, and passes each finished record to keep. keep drops blank
 * records and records each kept record's first file line and the widest field count. Any exception
 * during decoding or splitting leaves Records, firstLines_ and both counts empty.
 */
#include "exchange/TwfCSV.h"

#include "common/Cp1251.h"
#include "exchange/ExchangeError.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

QString TwfCSV::decode(QByteArrayView bytes, Encoding *encoding) {
  // The encoding is reported only when the caller passed a pointer.
  auto report = [&](Encoding e) {
    if (encoding)
      *encoding = e;
  };
  static constexpr char bom[] = "\xEF\xBB\xBF";
  if (bytes.startsWith(QByteArrayView(bom, 3))) {
    report(Encoding::Utf8);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    return utf8.decode(bytes.sliced(3));
  }
  // Pure ASCII skips the UTF-8 attempt and is reported as Cp1251.
  const bool plainAscii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
  if (!plainAscii) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // A single malformed sequence anywhere sends the whole file to the Cp1251 decoder.
    if (!utf8.hasError()) {
      report(Encoding::Utf8);
      return text;
    }
  }
  report(Encoding::Cp1251);
  return cp1251::decode(bytes);
}

void TwfCSV::ReadFile(const QString &fileName) {
  // An empty name returns before anything is cleared, so the previous read stays in place.
  if (fileName.isEmpty())
    return;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw CsvReadError(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw CsvReadError(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
  ReadBytes(bytes);
}

void TwfCSV::ReadBytes(QByteArrayView bytes) {
  // The reset comes before decoding, so a failed read never leaves the previous file's records
  // behind.
  Records.clear();
  firstLines_.clear();
  RecordCount = 0;
  FieldCount = 0;
  try {
    split(decode(bytes, &encoding_));
  } catch (...) {
    Records.clear();
    firstLines_.clear();
    FieldCount = 0;
    throw;
  }
  // RecordCount is set only after a successful split, so it stays 0 after a throw.
  RecordCount = qint32(Records.size());
}

void TwfCSV::keep(QStringList &&fields, int firstLine) {
  // Each field consists only of whitespace: the line ", ," gives three such fields and is dropped.
  const bool blank = std::all_of(fields.cbegin(), fields.cend(), [](const QString &field) {
    return std::all_of(field.cbegin(), field.cend(), [](QChar c) { return c.isSpace(); });
  });
  if (blank)
    return;
  FieldCount = std::max(FieldCount, qint32(fields.size()));
  firstLines_.append(firstLine);
  Records.append(std::move(fields));
}

void TwfCSV::split(const QString &text) {
  const QChar separator = QLatin1Char(Separator);
  const QChar quote = u'"';
  const qsizetype n = text.size();
  const QChar *s = text.constData();
  auto isLineEnd = [&](qsizetype i) { return s[i] == u'\r' || s[i] == u'\n'; };
  // Steps over the line end at i (CR LF counts as one).
  auto skipLineEnd = [&](qsizetype i) {
    return s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n' ? i + 2 : i + 1;
  };

  // The 1-based file line, advanced both by readQuoted for breaks inside a value and by the main
  // loop for record ends.
  int line = 1;
  // Reads the quoted value whose opening mark is at pos into value; returns the position
  // after the closing mark.
  auto readQuoted = [&](qsizetype pos, QString &value) {
    // Saved so that CsvUnclosedQuote names the line where the quote opened, not the end of the
    // file.
    const int opened = line;
    qsizetype j = pos + 1;
    for (;;) {
      const qsizetype run = j;
      // Plain characters are appended as one run up to the next quote or line end.
      while (j < n && s[j] != quote && !isLineEnd(j))
        ++j;
      value.append(QStringView(s + run, j - run));
      if (j == n)
        throw CsvUnclosedQuote(opened);
      if (s[j] == quote) {
        // A doubled mark inside the value stands for one: "a""b" yields a"b.
        if (j + 1 < n && s[j + 1] == quote) {
          value.append(quote);
          j += 2;
          continue;
        }
        // Returns the position after the closing mark, and the caller keeps scanning to the
        // separator: "ab"cd, yields abcd.
        return j + 1;
      }
      // A line break inside a quoted value is kept as it stands (CR LF as two characters) and
      // counts one file line.
      const qsizetype next = skipLineEnd(j);
      value.append(QStringView(s + j, next - j));
      ++line;
      j = next;
    }
  };

  qsizetype pos = 0;
  while (pos < n) {
    const int firstLine = line;
    QStringList fields;
    for (;;) {
      QString field;
      // Only a mark at the very start of a field opens a quoted value.
      if (pos < n && s[pos] == quote)
        pos = readQuoted(pos, field);
      const qsizetype start = pos;
      while (pos < n && s[pos] != separator && !isLineEnd(pos))
        ++pos;
      field.append(QStringView(s + start, pos - start));
      fields.append(std::move(field));
      if (pos < n && s[pos] == separator) {
        ++pos; // a separator at the very end of the file leaves an empty last field
        continue;
      }
      break;
    }
    // Only a real line end is stepped over, so a final break adds no empty record.
    if (pos < n) {
      pos = skipLineEnd(pos);
      ++line;
    }
    keep(std::move(fields), firstLine);
  }
}
