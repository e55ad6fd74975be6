/*
 * Turns a column value into message text according to its column type. Dates and timestamps are
 * reduced to a day and go through a cache keyed by Julian day number, so each distinct day is
 * formatted once per formatter.
 */
#include "compose/FieldFormatter.h"

#include "common/TimeFormat.h"

#include <QDateTime>

FieldFormatter::FieldFormatter(const QLocale &locale)
    : locale_(locale), dateFormat_(locale.dateFormat(QLocale::ShortFormat)),
      timeFormat_(time_format::longTime(locale)) {}

QString FieldFormatter::formatDate(const QDate &date) const {
  // The Julian day is the cache key. A Date and a Timestamp on the same day therefore share one
  // entry.
  const qint64 day = date.toJulianDay();
  auto it = dates_.constFind(day);
  if (it != dates_.constEnd())
    return *it;
  if (dates_.size() > 65536) // some 180 years of distinct days: keep the cache bounded
    dates_.clear();
  // The insert returns an iterator to the stored string, which is returned without a second
  // lookup.
  return *dates_.insert(day, locale_.toString(date, dateFormat_));
}

QString FieldFormatter::format(const QVariant &value, ColumnType type) const {
  const bool null = !value.isValid() || value.isNull();
  switch (type) {
  case ColumnType::Text:
    return null ? QString() : value.toString();
  case ColumnType::Integer:
    return null ? QStringLiteral("0") : QString::number(value.toInt());
  case ColumnType::Date:
    return formatDate(null ? zeroDate() : value.toDate());
  case ColumnType::Timestamp:
    // The time of day is dropped, so a timestamp reads exactly like its date.
    return formatDate(null ? zeroDate() : value.toDateTime().date());
  case ColumnType::Time:
    return locale_.toString(null ? QTime(0, 0) : value.toTime(), timeFormat_);
  default:
    return {};
  }
}
