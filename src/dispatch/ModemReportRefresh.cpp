#include "dispatch/ModemReportRefresh.h"

#include "data/DatabaseError.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "dispatch/journal/JournalStates.h"
#include "dispatch/journal/ModemReferences.h"
#include "gsm/DeliveryMatcher.h"
#include "gsm/TSendSMS.h"

#include <QDateTime>
#include <QHash>

using journal::ItemState;

namespace {

// Accepted by the modem with references, not yet settled, and the contact still marked sent.
// Older runs first: a contact's newest message is the one its reports are matched to.
const QString selectPending =
    QStringLiteral("SELECT I.RUNID, I.CONTACTID, I.PHONE, I.MODEMREFS\nFROM CONTACTS C\n"
                   "JOIN DISPATCH_ITEMS I ON I.CONTACTID = C.ID\n"
                   "JOIN DISPATCH_RUNS R ON R.ID = I.RUNID\n"
                   "WHERE C.SEND = 1 AND I.STATE = %1 AND I.MODEMREFS IS NOT NULL AND R.CHANNEL = 1\n"
                   "ORDER BY I.RUNID, I.CONTACTID")
        .arg(int(ItemState::Accepted));
const QString markContact = QStringLiteral("UPDATE CONTACTS\nSET SEND = 3\nWHERE ID = :ID AND SEND = 1");
const QString markItem = QStringLiteral("UPDATE DISPATCH_ITEMS\nSET STATE = :STATE, STAMP = :STAMP\n"
                                        "WHERE RUNID = :RUNID AND CONTACTID = :ID AND STATE = %1")
                             .arg(int(ItemState::Accepted));

} // namespace

DeliveryRefresh::Outcome ModemReportRefresh::run(TSendSMS &link) {
  DeliveryRefresh::Outcome outcome;
  Transaction transaction(connection_, Transaction::Ending::Commit);
  try {
    DeliveryMatcher matcher;
    QHash<qint32, QVariant> runOf; // contact -> the run of its newest message
    {
      Query query(transaction, selectPending);
      query.open();
      while (query.fetch()) {
        const qint32 contact = query.value(1).toInt();
        runOf.insert(contact, query.value(0));
        matcher.expect(contact, query.value(2).toString(), modemReferences(query.value(3)));
      }
      transaction.commit();
    }
    outcome.asked = int(runOf.size());
    if (matcher.empty())
      return outcome;
    QList<StatusReport> reports = link.ReadStoredReports();
    reports.append(link.TakeStatusReports());
    Query contact(transaction, markContact);
    Query item(transaction, markItem);
    for (const StatusReport &report : reports) {
      const auto settled = matcher.take(report);
      if (!settled)
        continue;
      if (settled->delivered) {
        contact.setParam(QStringLiteral("ID"), settled->recipient);
        contact.execute();
        ++outcome.marked;
      }
      item.setParams({{"STATE", int(settled->delivered ? ItemState::Delivered : ItemState::Undelivered)},
                      {"STAMP", QDateTime::currentDateTime()},
                      {"RUNID", runOf.value(settled->recipient)},
                      {"ID", settled->recipient}});
      item.execute();
      transaction.commit();
    }
  } catch (const DatabaseErrorBase &e) {
    outcome.databaseError = e.text();
    try {
      transaction.rollback();
    } catch (const std::exception &) {
    }
  }
  return outcome;
}
