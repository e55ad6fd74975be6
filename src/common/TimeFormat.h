#pragma once
// How a time of day is written for the operator: the regional long time format without its
// time-zone part, since a time of day carries no zone and a desktop's long time is hours,
// minutes and seconds. Message fields, the dispatch timer and the modem log all write it so.
#include <QLocale>
#include <QString>

namespace time_format {

// format without its time-zone letters; quoted text stays as it is.
QString withoutZone(const QString &format);
// The long time format of locale, without its time zone.
QString longTime(const QLocale &locale = QLocale());

} // namespace time_format
