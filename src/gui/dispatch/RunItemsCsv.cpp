/*
 * Builds the whole CSV text in memory, one quoted line per item, in the recipients list's columns.
 * It encodes the text once and writes it through QSaveFile, so the target is replaced only when
 * the commit succeeds.
 */
#include "gui/dispatch/RunItemsCsv.h"

#include "common/Cp1251.h"
#include "exchange/CsvExport.h"
#include "exchange/ExchangeError.h"
#include "gui/dispatch/JournalWords.h"

#include <QSaveFile>
#include <QStringList>

namespace run_items_csv {

void write(const QList<JournalItem> &items, const QString &path) {
  auto line = [](const QStringList &fields) {
    QStringList quoted;
    for (const QString &f : fields)
      quoted << csv_export::field(f);
    // Every line ends in CR LF, the last included.
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
  };
  QString text = line({"CONTACT", "PHONE", "STATE", "FERROR", "IDMESSAGE", "PARTS", "TIME"});
  for (const JournalItem &item : items)
    text += line({QString::number(item.contactId), item.phone, journal_words::itemStateOf(item),
                  QString::number(item.error), journal_words::messageOf(item),
                  QString::number(item.parts), item.stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
  QSaveFile file(path);
  const QByteArray bytes = cp1251::encode(text);
  // A failed open, a short write or a failed commit leaves any existing file at path as it was.
  // The error reports the save file's own message.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw ExportError(QStringLiteral("%1: %2").arg(path, file.errorString()));
}

} // namespace run_items_csv
