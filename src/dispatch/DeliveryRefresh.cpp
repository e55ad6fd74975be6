#include "dispatch/DeliveryRefresh.h"

#include "data/DatabaseError.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "dispatch/journal/JournalStates.h"

#include <QDateTime>
#include <QList>

using journal::ItemState;

namespace {

// Accepted through the gateway, not yet delivered, and still the contact's last message: the
// contacts marked sent with a message number, each joined to the journal's item of that
// number.
const QString selectPending =
    QStringLiteral("SELECT I.RUNID, I.CONTACTID, I.IDMESSAGE\nFROM CONTACTS C\n"
                   "JOIN DISPATCH_ITEMS I ON I.CONTACTID = C.ID AND I.IDMESSAGE = C.IDMESSAGE\n"
                   "JOIN DISPATCH_RUNS R ON R.ID = I.RUNID\n"
                   "WHERE C.SEND = 1 AND C.IDMESSAGE IS NOT NULL AND I.STATE = %1 AND R.CHANNEL = 0\n"
                   "ORDER BY I.RUNID, I.CONTACTID")
        .arg(int(ItemState::Accepted));
const QString markContact =
    QStringLiteral("UPDATE CONTACTS\nSET SEND = 3\nWHERE ID = :ID AND IDMESSAGE = :IDMESSAGE AND SEND = 1");
const QString markItem = QStringLiteral("UPDATE DISPATCH_ITEMS\nSET STATE = %1, STAMP = :STAMP\n"
                                        "WHERE RUNID = :RUNID AND CONTACTID = :ID AND STATE = %2")
                             .arg(int(ItemState::Delivered))
                             .arg(int(ItemState::Accepted));

struct Pending {
  QVariant run;
  QVariant contact;
  qint32 messageId;
};

// The whole list is read first: a cursor would end with the first commit of a mark.
QList<Pending> readPending(Transaction &transaction) {
  QList<Pending> pending;
  Query query(transaction, selectPending);
  query.open();
  while (query.fetch())
    pending.append({query.value(0), query.value(1), query.value(2).toInt()});
  transaction.commit();
  return pending;
}

} // namespace

bool DeliveryRefresh::isDelivered(const ArrayOfAnyType &answer) {
  return answer.size() >= 2 && answer.at(1) == QLatin1String("st_deliver");
}

DeliveryRefresh::Outcome DeliveryRefresh::run() {
  Outcome outcome;
  Transaction transaction(connection_, Transaction::Ending::Commit);
  try {
    const QList<Pending> pending = readPending(transaction);
    if (pending.isEmpty())
      return outcome;
    // The settings are read once for the pass, and one proxy asks about every message.
    GatewayProxy proxy(gateway::GatewayTarget::fromSettings());
    Query contact(transaction, markContact);
    Query item(transaction, markItem);
    for (const Pending &message : pending) {
      if (stop_ && stop_->load()) {
        outcome.interrupted = true;
        break;
      }
      ArrayOfAnyType answer;
      ++outcome.asked;
      try {
        answer = proxy.VerifySMSStatus(message.messageId);
      } catch (const std::exception &) {
        ++outcome.failedCalls; // counts as an empty answer
        continue;
      }
      if (!isDelivered(answer))
        continue;
      contact.setParams({{"ID", message.contact}, {"IDMESSAGE", message.messageId}});
      contact.execute();
      item.setParams(
          {{"ID", message.contact}, {"RUNID", message.run}, {"STAMP", QDateTime::currentDateTime()}});
      item.execute();
      transaction.commit();
      ++outcome.marked;
    }
  } catch (const DatabaseErrorBase &e) {
    outcome.databaseError = e.text();
    try {
      transaction.rollback(); // only the failed statement is left in it
    } catch (const std::exception &) {
    }
  }
  return outcome;
}
