#include "dispatch/SmppReceiptRefresh.h"

#include "data/DatabaseError.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "dispatch/SettingsRow.h"
#include "dispatch/SmppReceipts.h"
#include "dispatch/journal/JournalStates.h"
#include "dispatch/journal/SmppMessageIds.h"
#include "smpp/ReceiptMatcher.h"

#include <QDateTime>
#include <QHash>

using journal::ItemState;

namespace {

// Accepted by the SMSC with message ids, not yet settled, the contact still marked sent, and
// no later run has sent the contact anything since.
const QString selectPending =
    QStringLiteral("SELECT I.RUNID, I.CONTACTID, I.SMPPIDS\nFROM CONTACTS C\n"
                   "JOIN DISPATCH_ITEMS I ON I.CONTACTID = C.ID\n"
                   "JOIN DISPATCH_RUNS R ON R.ID = I.RUNID\n"
                   "WHERE C.SEND = 1 AND I.STATE = %1 AND I.SMPPIDS IS NOT NULL AND R.CHANNEL = 2\n"
                   "AND NOT EXISTS (SELECT 1 FROM DISPATCH_ITEMS L WHERE L.CONTACTID = I.CONTACTID "
                   "AND L.RUNID + 0 > I.RUNID)\n"
                   "ORDER BY I.RUNID, I.CONTACTID")
        .arg(int(ItemState::Accepted));
const QString markContact = QStringLiteral("UPDATE CONTACTS\nSET SEND = 3\nWHERE ID = :ID AND SEND = 1");
const QString markItem =
    QStringLiteral("UPDATE DISPATCH_ITEMS\nSET STATE = :STATE, STAMP = :STAMP, RECEIPT = :RECEIPT\n"
                   "WHERE RUNID = :RUNID AND CONTACTID = :ID AND STATE = %1")
        .arg(int(ItemState::Accepted));

} // namespace

DeliveryRefresh::Outcome SmppReceiptRefresh::run() {
  using Steady = std::chrono::steady_clock;
  DeliveryRefresh::Outcome outcome;
  Transaction transaction(connection_, Transaction::Ending::Commit);
  try {
    SmppSettings settings = readSmppSettings(connection_);
    // An account that asks for no receipts has none waiting at the SMSC.
    if (!settings.reports)
      return outcome;
    smpp::ReceiptMatcher matcher;
    QHash<qint32, QVariant> runOf; // contact -> the run of its message
    {
      Query query(transaction, selectPending);
      query.open();
      while (query.fetch()) {
        const qint32 contact = query.value(1).toInt();
        runOf.insert(contact, query.value(0));
        matcher.expect(contact, smppMessageIds(query.value(2)));
      }
      transaction.commit();
    }
    outcome.asked = int(runOf.size());
    if (matcher.empty() || !channels_)
      return outcome;
    // Held receipts come only to a session that may receive.
    settings.bind = SmppSettings::Bind::Transceiver;
    if (beforeBind_)
      beforeBind_();
    const std::unique_ptr<DispatchChannel> channel = channels_(settings);
    int bindError = 1;
    try {
      bindError = channel ? channel->open(0, QString()) : 1;
    } catch (const DatabaseErrorBase &) {
      throw;
    } catch (const AppError &) {
      // a refused bind: the receipts wait at the SMSC for the next pass
    }
    if (bindError != 0) {
      outcome.failedCalls = outcome.asked;
      return outcome;
    }
    Query contact(transaction, markContact);
    Query item(transaction, markItem);
    auto lastNews = Steady::now();
    while (!matcher.empty()) {
      if (stop_ && stop_->load()) {
        outcome.interrupted = true;
        break;
      }
      const auto quietLeft = lastNews + quiet_ - Steady::now();
      if (quietLeft <= Steady::duration::zero())
        break;
      channel->collect(
          std::min(std::chrono::ceil<std::chrono::milliseconds>(quietLeft), std::chrono::milliseconds(200)));
      const QList<DeliveryReceipt> receipts = channel->takeReceipts();
      if (!receipts.isEmpty())
        lastNews = Steady::now();
      for (const DeliveryReceipt &receipt : receipts) {
        const auto settled = matcher.take(receipt);
        if (!settled)
          continue;
        const bool delivered = smpp_receipts::delivered(receipt);
        if (delivered) {
          contact.setParam(QStringLiteral("ID"), settled->recipient);
          contact.execute();
          ++outcome.marked;
        }
        item.setParams({{"STATE", int(delivered ? ItemState::Delivered : ItemState::Undelivered)},
                        {"STAMP", QDateTime::currentDateTime()},
                        {"RECEIPT", smpp_receipts::words(receipt).left(40)},
                        {"RUNID", runOf.value(settled->recipient)},
                        {"ID", settled->recipient}});
        item.execute();
        transaction.commit();
      }
    }
    channel->close();
  } catch (const DatabaseErrorBase &e) {
    outcome.databaseError = e.text();
    try {
      transaction.rollback();
    } catch (const std::exception &) {
    }
  }
  return outcome;
}
