#pragma once
// Matches delivery receipts to the parts sent: a receipt names the message_id the SMSC gave a
// part in submit_sm_resp, though not always in the same form: some SMSCs answer in hex and
// report in decimal (or the reverse), in either case, with leading zeros. A recipient is
// settled when the receipts of all its parts say delivered, or one says the message was
// undeliverable, rejected, deleted or expired.
#include "smpp/DeliveryReceipt.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace smpp {

class ReceiptMatcher {
public:
  struct Settled {
    qint32 recipient = 0;
    DeliveryReceipt::Outcome outcome = DeliveryReceipt::Outcome::Delivered; // never Pending
    DeliveryReceipt receipt;                                                // the receipt that settled it
  };

  // The message ids of one recipient's parts, as submit_sm_resp gave them. A recipient
  // expected again replaces what was expected of it before.
  void expect(qint32 recipient, const QStringList &ids);
  // The recipient this receipt settles; none when it names no part waiting (unknown id, a part
  // already reported), is not final, or leaves parts of the message unreported.
  std::optional<Settled> take(const DeliveryReceipt &receipt);
  bool empty() const { return waiting_.isEmpty(); }

  // Both ids can name the same message: equal but for case and leading zeros, or one the
  // hexadecimal and the other the decimal writing of the same number.
  static bool sameMessage(const QString &a, const QString &b);

private:
  // How the receipts write the ids submit_sm_resp gave; learned from the first receipt that
  // matched in one way only.
  enum class Form { Same, ReceiptDecimal, ReceiptHex };
  // The recipient now waiting for this canonical id, the newest when an id was reused; 0 ids
  // and unknown ids: none.
  std::optional<qint32> ownerOf(const QString &canonicalId) const;
  void forget(qint32 recipient);
  void forgetPart(qint32 recipient, const QString &canonicalId);

  QHash<qint32, QStringList> waiting_;       // canonical ids of the parts not yet reported delivered
  QHash<QString, QList<qint32>> recipients_; // by canonical id, oldest first
  std::optional<Form> form_;
};

} // namespace smpp
