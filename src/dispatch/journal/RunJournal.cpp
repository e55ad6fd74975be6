#include "dispatch/journal/RunJournal.h"

#include "data/Query.h"
#include "data/Transaction.h"
#include "dispatch/journal/JournalSql.h"
#include "dispatch/journal/RunLease.h"

#include <QList>

using journal::ItemState;
using journal::RunState;

namespace {

void execute(Transaction &transaction, const QString &sql, const QVariantMap &params) {
  Query q(transaction, sql);
  q.setParams(params);
  q.execute();
}

QString itemsIn(ItemState from, ItemState to) {
  return QStringLiteral("UPDATE DISPATCH_ITEMS SET STATE = %1, STAMP = :STAMP WHERE RUNID = :RUNID AND STATE = %2")
      .arg(int(to))
      .arg(int(from));
}

// The unknown recipients of a run that no later run has taken, with the moment each went
// out.
QList<std::pair<QVariant, QDateTime>> unknownItems(Transaction &transaction, qint32 runId) {
  Query q(transaction, QStringLiteral("SELECT U.CONTACTID, U.STAMP FROM DISPATCH_ITEMS U WHERE U.RUNID = %1 AND "
                                      "U.CONTACTID IN (%2)")
                           .arg(runId)
                           .arg(journal_sql::keysIn(runId, ItemState::Unknown)));
  q.open();
  QList<std::pair<QVariant, QDateTime>> items;
  while (q.fetch())
    items.append({q.value(0), q.value(1).toDateTime()});
  return items;
}

} // namespace

int RunJournal::recoverInterrupted(const QDateTime &when) {
  QList<qint32> marked;
  {
    Transaction read(db_, Transaction::Ending::Commit);
    Query q(read, QStringLiteral("SELECT ID FROM DISPATCH_RUNS WHERE STATE = %1").arg(int(RunState::Running)));
    q.open();
    while (q.fetch())
      marked.append(q.value(0).toInt());
  }
  int recovered = 0;
  for (qint32 id : marked) {
    try {
      RunLease lease(db_, id);
      lease.end(RunState::Interrupted, when);
      ++recovered;
    } catch (const JournalError &) {
      // its program is alive and sending
    }
  }
  return recovered;
}

qint32 RunJournal::begin(const JournalRun &run, const QString &resetSql, const TMasSMS &messages) {
  Transaction transaction(db_, Transaction::Ending::Rollback);
  Query key(transaction, QStringLiteral("SELECT GEN_ID(GEN_DISPATCH_RUNS_ID, 1) FROM RDB$DATABASE"));
  key.execute();
  const qint32 id = key.value(0).toInt();
  execute(transaction,
          QStringLiteral("INSERT INTO DISPATCH_RUNS (ID, STARTED, CHANNEL, STATE, FTEXT, TRANSLIT, ALLGROUPS, "
                         "IDGROUP, FILT, PARENT) VALUES (:ID, :STARTED, :CHANNEL, :STATE, :FTEXT, :TRANSLIT, "
                         ":ALLGROUPS, :IDGROUP, :FILT, :PARENT)"),
          {{"ID", id},
           {"STARTED", run.started},
           {"CHANNEL", run.channel},
           {"STATE", int(RunState::Running)},
           {"FTEXT", run.templateText},
           {"TRANSLIT", run.translit ? 1 : 0},
           {"ALLGROUPS", run.scope.all ? 1 : 0},
           {"IDGROUP", run.scope.group ? run.scope.groupId : QVariant()},
           {"FILT", run.filter.isEmpty() ? QVariant() : QVariant(run.filter)},
           {"PARENT", run.parent}});
  execute(transaction, resetSql, {});
  Query item(transaction, QStringLiteral("INSERT INTO DISPATCH_ITEMS (RUNID, CONTACTID, PHONE, STATE, STAMP) "
                                         "VALUES (:RUNID, :CONTACTID, :PHONE, %1, :STAMP)")
                              .arg(int(ItemState::Waiting)));
  for (const TRecSMS &message : messages) {
    item.setParams({{"RUNID", id}, {"CONTACTID", message.Id}, {"PHONE", message.Phone}, {"STAMP", run.started}});
    item.execute();
  }
  transaction.commit();
  return id;
}

JournalRun RunJournal::resume(qint32 runId, journal::UnknownChoice choice, const QDateTime &when) {
  Transaction transaction(db_, Transaction::Ending::Rollback);
  const RunState state = lockRun(transaction, runId);
  const QVariantMap items{{"RUNID", runId}, {"STAMP", when}};
  // Marked running but free: its program died before anyone noticed.
  if (state == RunState::Running)
    execute(transaction, itemsIn(ItemState::InFlight, ItemState::Unknown), items);
  switch (choice) {
  case journal::UnknownChoice::SendAgain:
    execute(transaction, itemsIn(ItemState::Unknown, ItemState::Waiting), items);
    break;
  case journal::UnknownChoice::CountSent:
    for (const auto &[contact, sent] : unknownItems(transaction, runId))
      execute(transaction,
              QStringLiteral("UPDATE CONTACTS SET SEND = 1, DATESEND = :DATESEND, TIMESEND = :TIMESEND, FERROR = 0 "
                             "WHERE ID = :ID"),
              {{"ID", contact}, {"DATESEND", sent.date()}, {"TIMESEND", sent.time()}});
    execute(transaction, itemsIn(ItemState::Unknown, ItemState::Accepted), items);
    break;
  case journal::UnknownChoice::Leave:
    break;
  }
  execute(transaction, QStringLiteral("UPDATE DISPATCH_RUNS SET STATE = :STATE, ENDED = NULL WHERE ID = :ID"),
          {{"ID", runId}, {"STATE", int(RunState::Running)}});
  transaction.commit();
  return run(runId);
}

JournalRun RunJournal::run(qint32 runId) {
  Transaction transaction(db_, Transaction::Ending::Commit);
  Query q(transaction, QStringLiteral("SELECT %1 FROM DISPATCH_RUNS WHERE ID = :ID").arg(journal_run::columns));
  q.setParam(QStringLiteral("ID"), runId);
  q.execute();
  if (q.row().isEmpty())
    throw JournalError(QStringLiteral("There is no run %1 in the journal.").arg(runId));
  return journal_run::fromRow(q);
}
