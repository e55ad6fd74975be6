/*
 * Keeps, for each recipient, the canonical ids of its parts not yet reported delivered and, for
 * each id, the recipients waiting for it, and settles recipients from the receipts that name those
 * ids. expect() fills both maps. take() looks a receipt's id up in up to three writings (as given,
 * or converted between decimal and hex) and removes what a final receipt reports. forget() and
 * forgetPart() keep the two maps in step. The writing that alone matched is kept in form_ and
 * tried first from then on.
 */
#include "smpp/ReceiptMatcher.h"

#include <algorithm>
#include <array>

namespace smpp {

namespace {

constexpr int kHexDigits64 = 16;
constexpr int kDecimalDigits64 = 20; // longer ones overflow; toULongLong says so for 20

// Upper case, no blanks, no leading zeros ("0" for zero).
QString canonical(const QString &id) {
  // Trimmed and upper-cased first, so " 00a1 " comes out "A1"; the loop stops one short of the
  // end, so "000" keeps its last zero and gives "0".
  QString out = id.trimmed().toUpper();
  qsizetype zeros = 0;
  while (zeros + 1 < out.size() && out.at(zeros) == QLatin1Char('0'))
    ++zeros;
  return out.mid(zeros);
}

// Reads a canonical id as an unsigned 64-bit number in base 16 or 10. Ids that are too long, that
// are not numbers, or that carry a sign or a prefix give none, so they never match across
// writings.
std::optional<quint64> numberIn(const QString &canonicalId, int base) {
  if (canonicalId.isEmpty() || canonicalId.size() > (base == 16 ? kHexDigits64 : kDecimalDigits64))
    return std::nullopt;
  bool ok = false;
  const quint64 value = canonicalId.toULongLong(&ok, base);
  if (!ok || canonicalId.startsWith(QLatin1Char('+')) || canonicalId.startsWith(QLatin1Char('-')) ||
      canonicalId.startsWith(QLatin1String("0X")))
    return std::nullopt;
  return value;
}

} // namespace

void ReceiptMatcher::expect(qint32 recipient, const QStringList &ids) {
  // The recipient's earlier ids leave both maps before the new ones go in.
  forget(recipient);
  QStringList waiting;
  for (const QString &id : ids) {
    const QString c = canonical(id);
    // Duplicates and ids that are blank after canonical() are skipped; when none are left, the
    // recipient is not registered at all.
    if (!c.isEmpty() && !waiting.contains(c))
      waiting.append(c);
  }
  if (waiting.isEmpty())
    return;
  for (const QString &c : waiting)
    recipients_[c].append(recipient);
  waiting_.insert(recipient, waiting);
}

std::optional<qint32> ReceiptMatcher::ownerOf(const QString &canonicalId) const {
  if (canonicalId.isEmpty())
    return std::nullopt;
  const auto it = recipients_.constFind(canonicalId);
  if (it == recipients_.constEnd() || it->isEmpty())
    return std::nullopt;
  return it->back();
}

void ReceiptMatcher::forgetPart(qint32 recipient, const QString &canonicalId) {
  const auto it = recipients_.find(canonicalId);
  if (it == recipients_.end())
    return;
  it->removeOne(recipient);
  if (it->isEmpty())
    recipients_.erase(it);
}

void ReceiptMatcher::forget(qint32 recipient) {
  const auto it = waiting_.find(recipient);
  if (it == waiting_.end())
    return;
  for (const QString &c : *it)
    forgetPart(recipient, c);
  waiting_.erase(it);
}

std::optional<ReceiptMatcher::Settled> ReceiptMatcher::take(const DeliveryReceipt &receipt) {
  const QString id = canonical(receipt.messageId);
  // Gives the receipt's id as submit_sm_resp would have written it: ReceiptDecimal reads "26" as
  // 26 and gives "1A", and ReceiptHex reads "1A" and gives "26". A number that cannot be read
  // gives an empty string, which ownerOf() never matches.
  auto written = [&id](Form form) -> QString {
    switch (form) {
    case Form::Same:
      return id;
    case Form::ReceiptDecimal:
      if (const auto value = numberIn(id, 10))
        return QString::number(*value, 16).toUpper();
      return {};
    case Form::ReceiptHex:
      if (const auto value = numberIn(id, 16))
        return QString::number(*value, 10);
      return {};
    }
    return {};
  };

  std::array<Form, 3> order = {Form::Same, Form::ReceiptDecimal, Form::ReceiptHex};
  // A learned form moves to the front, and the other two stay behind it in their order as
  // fallbacks.
  if (form_)
    std::stable_partition(order.begin(), order.end(), [this](Form f) { return f == *form_; });

  std::optional<qint32> recipient;
  QString matched;
  int formsMatching = 0;
  Form firstForm = Form::Same;
  for (Form form : order) {
    const QString candidate = written(form);
    const std::optional<qint32> owner = ownerOf(candidate);
    if (!owner)
      continue;
    if (formsMatching++ == 0) {
      recipient = owner;
      matched = candidate;
      firstForm = form;
    }
    if (form_)
      break; // the form is known: the first match in its order is the one
  }
  if (!recipient)
    return std::nullopt;
  // The form is learned only when exactly one writing matched; an id that matches in two writings
  // leaves it unknown.
  if (!form_ && formsMatching == 1)
    form_ = firstForm;

  switch (receipt.outcome) {
  case DeliveryReceipt::Outcome::Pending:
    // A pending receipt changes nothing, and the part goes on waiting.
    return std::nullopt;
  case DeliveryReceipt::Outcome::Delivered: {
    // Only the part named leaves; the recipient settles when its last part does.
    QStringList &waiting = waiting_[*recipient];
    waiting.removeOne(matched);
    forgetPart(*recipient, matched);
    if (!waiting.isEmpty())
      return std::nullopt;
    break;
  }
  case DeliveryReceipt::Outcome::Undelivered:
  // A final failure of any one part settles the recipient at once, and its other parts are
  // forgotten with it.
  case DeliveryReceipt::Outcome::Expired:
    break;
  }
  forget(*recipient);
  return Settled{*recipient, receipt.outcome, receipt};
}

bool ReceiptMatcher::sameMessage(const QString &a, const QString &b) {
  const QString x = canonical(a);
  const QString y = canonical(b);
  if (x.isEmpty() || y.isEmpty())
    return false;
  if (x == y)
    return true;
  // Compares x read as hex against y read as decimal; it is called both ways round, so either
  // argument may be the hex one.
  auto crossEqual = [](const QString &hex, const QString &decimal) {
    const auto h = numberIn(hex, 16);
    const auto d = numberIn(decimal, 10);
    return h && d && *h == *d;
  };
  return crossEqual(x, y) || crossEqual(y, x);
}

} // namespace smpp
