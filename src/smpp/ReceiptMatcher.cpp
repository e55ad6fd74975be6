#include "smpp/ReceiptMatcher.h"

namespace smpp {

void ReceiptMatcher::expect(qint32, const QStringList &) {}

std::optional<ReceiptMatcher::Settled> ReceiptMatcher::take(const DeliveryReceipt &) {
  return std::nullopt;
}

bool ReceiptMatcher::sameMessage(const QString &a, const QString &b) {
  return a == b;
}

qsizetype ReceiptMatcher::find(const QString &, QString *) const {
  return -1;
}

} // namespace smpp
