/*
 * Keeps two hashes: one holds parse results by recipient, filled in batches by readAhead() and
 * used up by check(); the other holds the E.164 numbers already given to a recipient this run,
 * filled by check() and taken(). check() uses a read-ahead result when one exists and parses anew
 * otherwise, then turns away invalid numbers and duplicates before choosing the form handed to the
 * channel.
 */
#include "dispatch/RecipientNumbers.h"

#include <thread>
#include <vector>

RecipientNumbers::RecipientNumbers(const QString &region, DispatchChannel::Kind channel, bool gatewayE164)
    : numbers_(region), channel_(channel), gatewayE164_(gatewayE164) {}

void RecipientNumbers::readAhead(const QList<TRecSMS> &recipients) {
  // Reading a number costs tens of microseconds of libphonenumber's regular expressions: a
  // batch is shared with a second core. Too few are not worth a thread.
  readAhead_.clear(); // what is left was never checked: those left out before the check
  const qsizetype count = recipients.size();
  // The two threads write disjoint index ranges of this presized vector; the hash is filled only
  // after the join.
  std::vector<CheckedNumber> read(static_cast<size_t>(count));
  const auto readRange = [&](qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i)
      read[size_t(i)] = numbers_.check(recipients[i].Phone);
  };
  // Fewer than 8 give half 0, so this thread reads them all; with 9, the helper reads indexes 0 to
  // 3 and this thread reads 4 to 8.
  const qsizetype half = count >= 8 ? count / 2 : 0;
  std::thread helper;
  if (half > 0)
    helper = std::thread(readRange, qsizetype(0), half);
  readRange(half, count);
  if (helper.joinable())
    helper.join();
  for (qsizetype i = 0; i < count; ++i)
    readAhead_.insert(recipients[i].Id, std::move(read[size_t(i)]));
}

const CheckedNumber *RecipientNumbers::readFor(qint32 contactId) const {
  const auto found = readAhead_.constFind(contactId);
  return found == readAhead_.cend() ? nullptr : &found.value();
}

RecipientNumbers::Verdict RecipientNumbers::check(qint32 contactId, const QString &written) {
  Verdict verdict;
  const auto ahead = readAhead_.find(contactId);
  CheckedNumber checked;
  if (ahead != readAhead_.end()) {
    checked = std::move(ahead.value());
    // Erased once used, so a second check of the same recipient parses the written number again.
    readAhead_.erase(ahead);
  } else {
    checked = numbers_.check(written);
  }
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
  if (channel_ == DispatchChannel::Kind::Modem || channel_ == DispatchChannel::Kind::Smpp)
    verdict.phone = checked.digits();
  else
    verdict.phone = gatewayE164_ ? checked.e164 : written;
  return verdict;
}

void RecipientNumbers::taken(qint32 contactId, const QString &written) {
  const CheckedNumber checked = numbers_.check(written);
  // The first recipient recorded for a number stays; numbers that fail the check are ignored.
  if (checked.valid && !taken_.contains(checked.e164))
    taken_.insert(checked.e164, contactId);
}
