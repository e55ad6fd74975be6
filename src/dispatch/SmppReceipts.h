#pragma once
// A delivery receipt of the SMSC matched to the part it is about and, when it settles its
// recipient (every part delivered, or one given up), recorded in the journal and the contact
// row. Shared by the run, the receipt watch after it and the refresh.
#include "smpp/DeliveryReceipt.h"
#include "smpp/ReceiptMatcher.h"

#include <QDateTime>
#include <QString>

class RunRecorder;

namespace smpp_receipts {

// What the journal keeps of the receipt: its stat, and its err: field when it names an error
// ("UNDELIV err:001", "DELIVRD").
QString words(const DeliveryReceipt &receipt);

// Whether the receipt settles a recipient as delivered (false: undeliverable, expired or
// rejected).
bool delivered(const DeliveryReceipt &receipt);

// Hands the receipt to the matcher and records the recipient it settles; true when it
// settled one.
bool settle(smpp::ReceiptMatcher &matcher, const DeliveryReceipt &receipt, RunRecorder &recorder,
            const QDateTime &when);

} // namespace smpp_receipts
