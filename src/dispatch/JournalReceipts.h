#pragma once
// The SMPP parts the journal records as accepted and still awaiting their receipt, whatever
// the run or the program that sent them: a recipient accepted with message ids, not yet
// settled, its contact still marked sent, and no later run has sent the contact anything
// since. A receipt that settles one is recorded as the run would: SEND 3 and the delivered
// state, or the undelivered state, each with the receipt's words.
//
// The refresh matches the receipts the SMSC held against these; a run and the receipt watch
// after it match those of earlier runs that come on their session.
#include "smpp/DeliveryReceipt.h"
#include "smpp/ReceiptMatcher.h"

#include "data/Query.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QVariant>

class Attachment;
class Transaction;

class JournalReceipts {
public:
  // Reads the parts awaiting receipts on transaction, which then records what settles them.
  explicit JournalReceipts(Transaction &transaction);

  // How many recipients await receipts.
  int asked() const { return int(runOf_.size()); }
  bool empty() const { return matcher_.empty(); }

  // Records the recipient the receipt settles, if any. The delivered outcome: true when it
  // was marked delivered, false when undelivered, none when the receipt settled nobody.
  std::optional<bool> settle(const DeliveryReceipt &receipt, const QDateTime &when);

  // Receipts the session of a run or of a watch could not place: matched against the journal
  // on a transaction of their own, and committed. Nothing is read when there are none.
  static void settleLeftovers(Attachment &db, const QList<DeliveryReceipt> &receipts);

private:
  smpp::ReceiptMatcher matcher_;
  QHash<qint32, QVariant> runOf_; // contact -> the run of its message
  Query contact_;
  Query item_;
};
