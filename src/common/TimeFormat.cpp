/*
 * Drops each t outside quotes from a time format and then simplifies its spaces, so "HH:mm:ss t"
 * becomes "HH:mm:ss".
 */
#include "common/TimeFormat.h"

namespace time_format {

QString withoutZone(const QString &format) {
  QString out;
  bool quoted = false;
  for (QChar c : format) {
    if (c == u'\'')
      quoted = !quoted;
    if (!quoted && c == u't')
      continue;
    out.append(c);
  }
  return out.simplified();
}

QString longTime(const QLocale &locale) {
  return withoutZone(locale.timeFormat(QLocale::LongFormat));
}

} // namespace time_format
