#include "dispatch/RecipientNumbers.h"

RecipientNumbers::RecipientNumbers(const QString &region, DispatchChannel::Kind channel, bool gatewayE164)
    : numbers_(region), channel_(channel), gatewayE164_(gatewayE164) {}

RecipientNumbers::Verdict RecipientNumbers::check(qint32 contactId, const QString &written) {
  Verdict verdict;
  const CheckedNumber checked = numbers_.check(written);
  if (!checked.valid) {
    verdict.kind = Verdict::Kind::Invalid;
    verdict.reason = checked.reason;
    return verdict;
  }
  if (const auto first = taken_.constFind(checked.e164); first != taken_.cend()) {
    verdict.kind = Verdict::Kind::AlreadySent;
    verdict.firstContact = first.value();
    return verdict;
  }
  taken_.insert(checked.e164, contactId);
  if (channel_ == DispatchChannel::Kind::Modem)
    verdict.phone = checked.digits();
  else
    verdict.phone = gatewayE164_ ? checked.e164 : written;
  return verdict;
}

void RecipientNumbers::taken(qint32 contactId, const QString &written) {
  const CheckedNumber checked = numbers_.check(written);
  if (checked.valid && !taken_.contains(checked.e164))
    taken_.insert(checked.e164, contactId);
}
