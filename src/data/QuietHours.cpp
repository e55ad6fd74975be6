#include "data/QuietHours.h"

#include "data/Query.h"
#include "data/Transaction.h"

QTime QuietHours::timeOf(const QString &text) {
  const QString t = text.trimmed();
  QTime time = QTime::fromString(t, QStringLiteral("H:mm"));
  if (!time.isValid())
    time = QTime::fromString(t, QStringLiteral("HH:mm"));
  return time;
}

QuietHours::QuietHours(QTime from, QTime to) : from_(from), to_(to) {}

QuietHours QuietHours::fromTexts(const QString &from, const QString &to) {
  return QuietHours(timeOf(from), timeOf(to));
}

QuietHours QuietHours::read(Attachment &db) {
  Transaction transaction(db, Transaction::Ending::Commit, Transaction::Access::ReadOnly);
  Query select(transaction, QStringLiteral("SELECT FIRST 1 QUIETFROM, QUIETTO\nFROM RB_OPTIONS"));
  select.execute();
  if (select.row().isEmpty())
    return {};
  return fromTexts(select.value(0).toString(), select.value(1).toString());
}

bool QuietHours::allows(const QDateTime &when) const {
  if (!isSet())
    return true;
  const QTime t = when.time();
  if (from_ < to_)
    return t >= from_ && t < to_;
  return t >= from_ || t < to_; // over midnight
}

QDateTime QuietHours::nextStart(const QDateTime &when) const {
  if (allows(when))
    return when;
  // Outside the window the start is later today, unless the window's day part is over
  // (a window within one day, after its end): then tomorrow.
  QDateTime start = when;
  start.setTime(from_);
  return start <= when ? start.addDays(1) : start;
}
