#pragma once
// A delivery receipt the SMSC pushed back (a deliver_sm whose esm_class says so): which
// message it is about, by the id submit_sm_resp gave, and what became of it.
#include <QString>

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
