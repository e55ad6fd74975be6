/*
 * Keeps, per recipient, the message references still waiting for a delivered report, and settles
 * recipients as status reports arrive. expect must be called for a recipient before its reports
 * come in. take removes each entry it settles.
 */
#include "gsm/DeliveryMatcher.h"

namespace {

QString digitsOf(const QString &number) {
  QString out;
  for (QChar c : number)
    if (c.isDigit())
      out += c;
  return out;
}

} // namespace

bool DeliveryMatcher::sameNumber(const QString &a, const QString &b) {
  const QString x = digitsOf(a);
  const QString y = digitsOf(b);
  // A number without digits matches nothing, not even another number without digits.
  if (x.isEmpty() || y.isEmpty())
    return false;
  if (x == y)
    return true;
  constexpr int kSubscriberDigits = 10;
  // "+7 912 345-67-89" and "89123456789" reduce to 79123456789 and 89123456789; both share the
  // last ten digits 9123456789, so they match.
  return x.size() >= kSubscriberDigits && y.size() >= kSubscriberDigits &&
         x.right(kSubscriberDigits) == y.right(kSubscriberDigits);
}

void DeliveryMatcher::expect(qint32 recipient, const QString &number, const QList<int> &references) {
  // References below zero and repeated ones are dropped; with none left no entry is made, so
  // nothing can settle that recipient.
  expected_.removeIf([recipient](const Expected &e) { return e.recipient == recipient; });
  QList<int> waiting;
  for (int reference : references)
    if (reference >= 0 && !waiting.contains(reference))
      waiting.append(reference);
  if (!waiting.isEmpty())
    expected_.append({recipient, number, waiting});
}

std::optional<DeliveryMatcher::Settled> DeliveryMatcher::take(const StatusReport &report) {
  // The backward scan makes the newest entry claim a reused reference first.
  for (qsizetype i = expected_.size() - 1; i >= 0; --i) {
    Expected &e = expected_[i];
    if (!e.waiting.contains(report.reference) || !sameNumber(e.number, report.recipient))
      continue;
    switch (report.outcome()) {
    case StatusReport::Outcome::Pending:
      // The entry is left as it is, and older entries holding the same reference are not tried.
      return std::nullopt;
    case StatusReport::Outcome::Failed: {
      const Settled settled{e.recipient, false, report.status};
      expected_.removeAt(i);
      return settled;
    }
    case StatusReport::Outcome::Delivered:
      // Removing the reference makes a repeated delivered report for the same part match nothing
      // afterwards.
      e.waiting.removeOne(report.reference);
      if (!e.waiting.isEmpty())
        return std::nullopt;
      const Settled settled{e.recipient, true, report.status};
      expected_.removeAt(i);
      return settled;
    }
  }
  return std::nullopt;
}
