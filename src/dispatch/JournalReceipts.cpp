/*
 * Loads, on one transaction, every contact still awaiting an SMPP receipt and gives its message
 * ids to a ReceiptMatcher, keeping the run of each contact's message. settle() then matches one
 * receipt at a time and writes the outcome through the two update queries prepared on the same
 * transaction, leaving the commit to the caller. settleLeftovers() wraps this whole cycle around a
 * batch of receipts.
 */
#include "dispatch/JournalReceipts.h"

#include "data/Transaction.h"
#include "dispatch/SmppReceipts.h"
#include "dispatch/journal/JournalStates.h"
#include "dispatch/journal/SmppMessageIds.h"

using journal::ItemState;

namespace {

const QString selectPending =
    QStringLiteral("SELECT I.RUNID, I.CONTACTID, I.SMPPIDS\nFROM CONTACTS C\n"
                   "JOIN DISPATCH_ITEMS I ON I.CONTACTID = C.ID\n"
                   "JOIN DISPATCH_RUNS R ON R.ID = I.RUNID\n"
                   "WHERE C.SEND = 1 AND I.STATE = %1 AND I.SMPPIDS IS NOT NULL AND R.CHANNEL = 2\n"
                   "AND NOT EXISTS (SELECT 1 FROM DISPATCH_ITEMS L WHERE L.CONTACTID = I.CONTACTID "
                   "AND L.RUNID + 0 > I.RUNID)\n"
                   "ORDER BY I.RUNID, I.CONTACTID")
        .arg(int(ItemState::Accepted));
// Only a contact still at SEND 1 moves to 3, so a second delivered receipt changes nothing.
const QString markContact = QStringLiteral("UPDATE CONTACTS\nSET SEND = 3\nWHERE ID = :ID AND SEND = 1");
// Only an item still Accepted is settled, so a later receipt for the same item leaves the first
// outcome in place.
const QString markItem =
    QStringLiteral("UPDATE DISPATCH_ITEMS\nSET STATE = :STATE, STAMP = :STAMP, RECEIPT = :RECEIPT\n"
                   "WHERE RUNID = :RUNID AND CONTACTID = :ID AND STATE = %1")
        .arg(int(ItemState::Accepted));

} // namespace

JournalReceipts::JournalReceipts(Transaction &transaction)
    : contact_(transaction, markContact), item_(transaction, markItem) {
  Query query(transaction, selectPending);
  query.open();
  while (query.fetch()) {
    const qint32 contact = query.value(1).toInt();
    // The NOT EXISTS clause keeps only rows from a contact's newest run, and that run is what
    // settle() writes back as RUNID.
    runOf_.insert(contact, query.value(0));
    matcher_.expect(contact, smppMessageIds(query.value(2)));
  }
}

std::optional<bool> JournalReceipts::settle(const DeliveryReceipt &receipt, const QDateTime &when) {
  const auto settled = matcher_.take(receipt);
  if (!settled)
    return std::nullopt;
  const bool delivered = smpp_receipts::delivered(receipt);
  if (delivered) {
    contact_.setParam(QStringLiteral("ID"), settled->recipient);
    contact_.execute();
  }
  item_.setParams({{"STATE", int(delivered ? ItemState::Delivered : ItemState::Undelivered)},
                   {"STAMP", when},
                   {"RECEIPT", smpp_receipts::words(receipt).left(40)},
                   {"RUNID", runOf_.value(settled->recipient)},
                   {"ID", settled->recipient}});
  item_.execute();
  return delivered;
}

void JournalReceipts::settleLeftovers(Attachment &db, const QList<DeliveryReceipt> &receipts) {
  if (receipts.isEmpty())
    return;
  Transaction transaction(db, Transaction::Ending::Commit);
  JournalReceipts journal(transaction);
  const QDateTime now = QDateTime::currentDateTime();
  // Every receipt of the batch gets the same timestamp, and a receipt that matches nobody is
  // passed over.
  for (const DeliveryReceipt &receipt : receipts)
    journal.settle(receipt, now);
  transaction.commit();
}
