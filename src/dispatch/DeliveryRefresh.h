#pragma once
// One delivery refresh pass: the gateway is asked only about the messages that went out
// through it and are not yet reported delivered, as the run journal records them, and only
// while the contact's row still holds that message's number. A delivered one gets SEND 3 in
// the contact row (as long as its IDMESSAGE is still the number asked about, so a reset or
// a newer message is never marked from an older one) and the delivered state in the
// journal. A contact is never moved away from 3 here.
//
// The pass uses a transaction of its own on the program's connection. Each mark is committed
// at once, so a dispatch writing the same rows beside the pass never meets a lock that the
// pass would otherwise hold until its end.
#include "gateway/Sms.h"

#include <QString>
#include <QStringList>

#include <atomic>

class Attachment;

class DeliveryRefresh {
public:
  struct Outcome {
    int asked = 0;            // messages whose status was asked for
    int marked = 0;           // reported delivered (committed)
    int failedCalls = 0;      // calls that failed; those keep their status
    QString databaseError;    // the database's text when an error ended the pass early
    bool interrupted = false; // the program was closing
    // The modems whose status reports could not be read, each named with why ("COM5: ...");
    // their reports wait for the next pass.
    QStringList unreadModems;

    // Asked and answered, but not delivered yet.
    int pending() const { return asked - marked - failedCalls; }
  };

  explicit DeliveryRefresh(Attachment &connection) : connection_(connection) {}

  // The pass stops before the next message once stop is true (the program is closing).
  void setStopFlag(const std::atomic<bool> *stop) { stop_ = stop; }

  // Runs one pass through a gateway proxy of its own. A failed gateway call affects only its
  // message; a database error ends the pass, keeping what was committed.
  Outcome run();

  // Item 1 of the answer is the delivery state; only "st_deliver", exactly, means delivered.
  static bool isDelivered(const ArrayOfAnyType &answer);

private:
  Attachment &connection_;
  const std::atomic<bool> *stop_ = nullptr;
};
