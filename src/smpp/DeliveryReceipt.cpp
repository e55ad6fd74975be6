#include "smpp/DeliveryReceipt.h"
#include "smpp/MessageFields.h"

namespace smpp {

std::optional<DeliveryReceipt> receiptOf(const MessageFields &) {
  return std::nullopt;
}

DeliveryReceipt parseReceiptText(QStringView) {
  return {};
}

DeliveryReceipt::Outcome outcomeOfStat(QStringView) {
  return DeliveryReceipt::Outcome::Pending;
}

} // namespace smpp
