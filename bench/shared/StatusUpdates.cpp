/*
 * Times count status UPDATEs on CONTACTS, one for each id from 1 to count with the same values and
 * the current date and time, each committed on its own. Returns the elapsed wall-clock seconds.
 */
#include "shared/StatusUpdates.h"

#include "data/Query.h"
#include "data/Transaction.h"

#include <QDateTime>

#include <chrono>

double timedStatusUpdates(Attachment &db, int count) {
  Transaction tr(db, Transaction::Ending::Commit);
  Query q(tr,
          QStringLiteral("UPDATE CONTACTS\nSET SEND = :SEND, DATESEND = :DATESEND, TIMESEND = :TIMESEND, "
                         "PARTSEND = :PARTSEND, FERROR = :FERROR, IDMESSAGE = :IDMESSAGE\nWHERE ID = :ID"));
  // The clock starts after the statement is built, so only binding, executing and committing are
  // timed.
  const auto start = std::chrono::steady_clock::now();
  for (int id = 1; id <= count; ++id) {
    const QDateTime now = QDateTime::currentDateTime();
    q.setParam(QStringLiteral("SEND"), 1);
    q.setParam(QStringLiteral("DATESEND"), now.date());
    q.setParam(QStringLiteral("TIMESEND"), now.time());
    q.setParam(QStringLiteral("PARTSEND"), 2);
    q.setParam(QStringLiteral("FERROR"), 0);
    q.setParam(QStringLiteral("IDMESSAGE"), 57);
    q.setParam(QStringLiteral("ID"), id);
    q.execute();
    // One commit per contact, not one per run: that cost is what gets measured.
    tr.commit();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
