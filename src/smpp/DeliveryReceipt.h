#pragma once
// A delivery receipt the SMSC pushed back (a deliver_sm whose esm_class says so): which
// message it is about, by the id submit_sm_resp gave, and what became of it.
#include <QString>
#include <QStringView>

#include <optional>

struct DeliveryReceipt {
  enum class Outcome {
    Pending,     // ENROUTE, ACCEPTD, UNKNOWN and the like: not final
    Delivered,   // DELIVRD
    Undelivered, // UNDELIV, REJECTD, DELETED
    Expired,     // EXPIRED
  };
  QString messageId; // as the receipt wrote it
  Outcome outcome = Outcome::Pending;
  QString stat;  // the receipt's own word ("DELIVRD")
  QString error; // the err: field, empty when none
};

namespace smpp {

struct MessageFields;

// The receipt a deliver_sm carries; none when its esm_class does not mark a receipt (a message
// from a phone). The TLVs receipted_message_id and message_state win over the text's id: and
// stat: when present. Throws SmppError when it is marked a receipt but names no message.
std::optional<DeliveryReceipt> receiptOf(const MessageFields &deliverSm);
// The fields of the receipt text of SMPP 3.4 Appendix B: "id:IIIIIIIIII sub:SSS dlvrd:DDD
// submit date:YYMMDDhhmm done date:YYMMDDhhmm stat:DDDDDDD err:E text: . . ." (keys in any
// case, fields missing or in another order too). Empty id when the text names none.
DeliveryReceipt parseReceiptText(QStringView text);
// The outcome a stat: word means ("DELIVRD", also written out as "DELIVERED"); Pending for a
// word it does not know.
DeliveryReceipt::Outcome outcomeOfStat(QStringView stat);

} // namespace smpp
