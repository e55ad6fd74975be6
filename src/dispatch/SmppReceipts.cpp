/*
 * Turns an SMPP delivery receipt into a journal entry. settle takes the matching awaited part out
 * of the matcher and, only on a match, records the recipient's delivery with the receipt's words.
 */
#include "dispatch/SmppReceipts.h"

#include "dispatch/journal/RunRecorder.h"

#include <algorithm>

namespace smpp_receipts {

QString words(const DeliveryReceipt &receipt) {
  QString text = receipt.stat;
  // "err:000" says there was none.
  const bool noError =
      std::all_of(receipt.error.cbegin(), receipt.error.cend(), [](QChar c) { return c == u'0'; });
  // For example, stat DELIVRD with error 000 gives "DELIVRD", and with error 005 gives "DELIVRD
  // err:005". An empty error also counts as none.
  if (!noError)
    text += QStringLiteral(" err:") + receipt.error;
  return text;
}

bool delivered(const DeliveryReceipt &receipt) {
  return receipt.outcome == DeliveryReceipt::Outcome::Delivered;
}

bool settle(smpp::ReceiptMatcher &matcher, const DeliveryReceipt &receipt, RunRecorder &recorder,
            const QDateTime &when) {
  const auto settled = matcher.take(receipt);
  if (!settled)
    return false;
  recorder.recordDelivery(settled->recipient, delivered(receipt), when, words(receipt));
  return true;
}

} // namespace smpp_receipts
