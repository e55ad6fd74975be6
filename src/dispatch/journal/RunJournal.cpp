/*
 * Records the life of a run in the journal. begin stores the run with one waiting item per
 * recipient. resume and countSent take up an old run after locking its row, end settles the
 * in-flight and waiting items and closes the run, and recoverInterrupted closes runs whose
 * program's connection is gone. Every write runs in a transaction that rolls back unless commit is
 * reached, so a thrown database error leaves nothing half written.
 */
#include "dispatch/journal/RunJournal.h"

#include "data/DatabaseError.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "dispatch/journal/JournalSql.h"

#include <QList>

using journal::ItemState;
using journal::RunState;

namespace {

void execute(Transaction &transaction, const QString &sql, const QVariantMap &params) {
  Query q(transaction, sql);
  q.setParams(params);
  q.execute();
}

// from is the state matched in WHERE and to is the new state; for example, itemsIn(InFlight,
// Unknown) sets STATE 4 wherever STATE is 1.
QString itemsIn(ItemState from, ItemState to) {
  return QStringLiteral(
             "UPDATE DISPATCH_ITEMS SET STATE = %1, STAMP = :STAMP WHERE RUNID = :RUNID AND STATE = %2")
      .arg(int(to))
      .arg(int(from));
}

// Running, and sent by a program whose connection is gone. A run of another login is never
// taken for dead: its connection may simply be out of this login's sight.
const QString deadRunning = QStringLiteral(
    "STATE = 0 AND OPERATOR = CURRENT_USER AND ATTACHMENT <> CURRENT_CONNECTION AND NOT EXISTS "
    "(SELECT 1 FROM MON$ATTACHMENTS A WHERE A.MON$ATTACHMENT_ID = DISPATCH_RUNS.ATTACHMENT)");

// The unknown recipients of a run that no later run has taken, with the moment each went
// out.
QList<std::pair<QVariant, QDateTime>> unknownItems(Transaction &transaction, qint32 runId) {
  // The keysIn subselect keeps only the contacts that no later run took.
  Query q(transaction,
          QStringLiteral("SELECT U.CONTACTID, U.STAMP FROM DISPATCH_ITEMS U WHERE U.RUNID = %1 AND "
                         "U.CONTACTID IN (%2)")
              .arg(runId)
              .arg(journal_sql::keysIn(runId, ItemState::Unknown)));
  q.open();
  QList<std::pair<QVariant, QDateTime>> items;
  while (q.fetch())
    items.append({q.value(0), q.value(1).toDateTime()});
  return items;
}

// Records unknown recipients as accepted, at the moment each went out.
void recordSent(Transaction &transaction, qint32 runId, const QList<std::pair<QVariant, QDateTime>> &items) {
  // Marks the contact sent with no error, splitting the item's stamp into the date and time
  // columns.
  Query contact(transaction, QStringLiteral("UPDATE CONTACTS SET SEND = 1, DATESEND = :DATESEND, TIMESEND = "
                                            ":TIMESEND, FERROR = 0 WHERE ID = :ID"));
  // Requiring STATE Unknown leaves items in any other state untouched.
  Query item(transaction, QStringLiteral("UPDATE DISPATCH_ITEMS SET STATE = %1 WHERE RUNID = :RUNID AND "
                                         "CONTACTID = :ID AND STATE = %2")
                              .arg(int(ItemState::Accepted))
                              .arg(int(ItemState::Unknown)));
  for (const auto &[id, sent] : items) {
    contact.setParams({{"ID", id}, {"DATESEND", sent.date()}, {"TIMESEND", sent.time()}});
    contact.execute();
    item.setParams({{"RUNID", runId}, {"ID", id}});
    item.execute();
  }
}

// Locks the run's row for the transaction and tells whether it may be taken up: it exists,
// and no live program is sending it.
void claim(Transaction &transaction, qint32 runId) {
  // WITH LOCK makes a second program that claims the same run meet a lock conflict. The IIF column
  // tells whether the run counts as dead.
  Query lock(transaction,
             QStringLiteral("SELECT STATE, IIF(%1, 1, 0) FROM DISPATCH_RUNS WHERE ID = :ID WITH LOCK")
                 .arg(deadRunning));
  lock.setParam(QStringLiteral("ID"), runId);
  try {
    lock.execute();
  } catch (const DatabaseErrorBase &e) {
    if (e.isLockConflict())
      throw JournalError(QStringLiteral("Run %1 is being taken up by another program.").arg(runId));
    throw;
  }
  if (lock.row().isEmpty())
    throw JournalError(QStringLiteral("There is no run %1 in the journal.").arg(runId));
  // A running run is refused only when it is not dead; a dead run of this login, or a run in any
  // other state, may be taken up.
  if (RunState(lock.value(0).toInt()) == RunState::Running && lock.value(1).toInt() == 0)
    throw JournalError(QStringLiteral("Run %1 is being sent by another program.").arg(runId));
}

} // namespace

int RunJournal::recoverInterrupted(const QDateTime &when) {
  QList<qint32> dead;
  {
    Transaction read(db_, Transaction::Ending::Commit);
    // The dead runs are read in a transaction of their own first, and then end() closes each one
    // in a separate transaction.
    Query q(read, QStringLiteral("SELECT ID FROM DISPATCH_RUNS WHERE %1").arg(deadRunning));
    q.open();
    while (q.fetch())
      dead.append(q.value(0).toInt());
  }
  for (qint32 id : dead)
    end(id, RunState::Interrupted, when);
  return int(dead.size());
}

qint32 RunJournal::begin(const JournalRun &run, const RecipientQuery &recipients) {
  Transaction transaction(db_, Transaction::Ending::Rollback);
  // The key is drawn from the generator before the insert so that the items can carry it.
  Query key(transaction, QStringLiteral("SELECT GEN_ID(GEN_DISPATCH_RUNS_ID, 1) FROM RDB$DATABASE"));
  key.execute();
  const qint32 id = key.value(0).toInt();
  execute(
      transaction,
      QStringLiteral("INSERT INTO DISPATCH_RUNS (ID, STARTED, CHANNEL, STATE, FTEXT, TRANSLIT, ALLGROUPS, "
                     "IDGROUP, FILT, PARENT, ATTACHMENT, OPERATOR) VALUES (:ID, :STARTED, :CHANNEL, :STATE, "
                     ":FTEXT, :TRANSLIT, :ALLGROUPS, :IDGROUP, :FILT, :PARENT, CURRENT_CONNECTION, "
                     "CURRENT_USER)"),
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
  // The contacts' status columns are reset in the same transaction, so a failed begin leaves them
  // as they were.
  execute(transaction, recipients.resetStatus(), {});
  // One INSERT ... SELECT copies every recipient of the query as a Waiting item with its PHONE.
  execute(transaction,
          QStringLiteral("INSERT INTO DISPATCH_ITEMS (RUNID, CONTACTID, PHONE, STATE, STAMP)\n") +
              recipients.select(QStringLiteral(":RUNID, ID, PHONE, %1, :STAMP").arg(int(ItemState::Waiting))),
          {{"RUNID", id}, {"STAMP", run.started}});
  transaction.commit();
  return id;
}

JournalRun RunJournal::resume(qint32 runId, journal::UnknownChoice choice, const QDateTime &when) {
  Transaction transaction(db_, Transaction::Ending::Rollback);
  claim(transaction, runId);
  const QVariantMap items{{"RUNID", runId}, {"STAMP", when}};
  // Left running by a program that died: what it had in flight is unknown.
  execute(transaction, itemsIn(ItemState::InFlight, ItemState::Unknown), items);
  switch (choice) {
  case journal::UnknownChoice::SendAgain:
    execute(transaction, itemsIn(ItemState::Unknown, ItemState::Waiting), items);
    break;
  case journal::UnknownChoice::CountSent:
    // Each chosen contact is recorded at its own stamp, the moment it went out.
    recordSent(transaction, runId, unknownItems(transaction, runId));
    break;
  case journal::UnknownChoice::Leave:
    break;
  }
  // The run becomes this connection's, so deadRunning stops seeing it as dead while this program
  // lives.
  execute(transaction,
          QStringLiteral(
              "UPDATE DISPATCH_RUNS SET STATE = :STATE, ENDED = NULL, ATTACHMENT = CURRENT_CONNECTION, "
              "OPERATOR = CURRENT_USER WHERE ID = :ID"),
          {{"ID", runId}, {"STATE", int(RunState::Running)}});
  transaction.commit();
  // The run is read back after the commit, in a transaction of its own.
  return run(runId);
}

void RunJournal::countSent(qint32 runId, const QList<qint32> &contacts) {
  Transaction transaction(db_, Transaction::Ending::Rollback);
  claim(transaction, runId);
  QList<std::pair<QVariant, QDateTime>> chosen;
  // Only unknown items that no later run took are counted, and only those whose contact is in the
  // list; other keys in contacts change nothing.
  for (const auto &[contact, sent] : unknownItems(transaction, runId))
    if (contacts.contains(contact.toInt()))
      chosen.append({contact, sent});
  recordSent(transaction, runId, chosen);
  transaction.commit();
}

void RunJournal::end(qint32 runId, RunState state, const QDateTime &when, const QList<qint32> &notSent,
                     const std::optional<QList<qint32>> &inFlight) {
  Transaction transaction(db_, Transaction::Ending::Rollback);
  // Each listed contact moves only if its item is InFlight; an item in any other state is left
  // alone.
  auto settle = [&](const QList<qint32> &contacts, ItemState to) {
    if (contacts.isEmpty())
      return;
    Query item(transaction,
               QStringLiteral("UPDATE DISPATCH_ITEMS SET STATE = %1, STAMP = :STAMP WHERE RUNID = "
                              ":RUNID AND CONTACTID = :CONTACTID AND STATE = %2")
                   .arg(int(to))
                   .arg(int(ItemState::InFlight)));
    for (qint32 contact : contacts) {
      item.setParams({{"RUNID", runId}, {"CONTACTID", contact}, {"STAMP", when}});
      item.execute();
    }
  };
  // notSent go back to Waiting first, so when the run ends Finished the step below turns them into
  // Skipped.
  settle(notSent, ItemState::Waiting);
  const QVariantMap items{{"RUNID", runId}, {"STAMP", when}};
  // With a list, only those in-flight items become unknown and the rest stay InFlight; without
  // one, every in-flight item of the run becomes unknown.
  if (inFlight)
    settle(*inFlight, ItemState::Unknown);
  else
    execute(transaction, itemsIn(ItemState::InFlight, ItemState::Unknown), items);
  // A finished run keeps no waiting items: those never tried are recorded as skipped.
  if (state == RunState::Finished)
    execute(transaction, itemsIn(ItemState::Waiting, ItemState::Skipped), items);
  execute(transaction,
          QStringLiteral("UPDATE DISPATCH_RUNS SET STATE = :STATE, ENDED = :ENDED WHERE ID = :RUNID"),
          {{"RUNID", runId}, {"STATE", int(state)}, {"ENDED", when}});
  transaction.commit();
}

JournalRun RunJournal::run(qint32 runId) {
  Transaction transaction(db_, Transaction::Ending::Commit);
  Query q(transaction,
          QStringLiteral("SELECT %1 FROM DISPATCH_RUNS WHERE ID = :ID").arg(journal_run::columns));
  q.setParam(QStringLiteral("ID"), runId);
  q.execute();
  // An empty row means no run has this key.
  if (q.row().isEmpty())
    throw JournalError(QStringLiteral("There is no run %1 in the journal.").arg(runId));
  return journal_run::fromRow(q);
}
