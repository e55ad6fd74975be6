/*
 * Locks a run's journal row for the program that drives it and, on end(), records the run's end
 * and its items' last states in the transaction that holds that lock. The constructor takes the
 * lock through lockRun, so a RunLease exists only while it holds its row. end() writes the updates
 * and commits them all together, and committing ends the transaction that holds the lock.
 */
#include "dispatch/journal/RunLease.h"

#include "data/DatabaseError.h"
#include "data/Query.h"
#include "dispatch/journal/RunJournal.h"

journal::RunState lockRun(Transaction &transaction, qint32 runId) {
  // WITH LOCK locks the row for this transaction, so another transaction that already holds it
  // makes this statement fail with a lock conflict.
  Query lock(transaction, QStringLiteral("SELECT STATE FROM DISPATCH_RUNS WHERE ID = :ID WITH LOCK"));
  lock.setParam(QStringLiteral("ID"), runId);
  try {
    lock.execute();
  } catch (const DatabaseErrorBase &e) {
    // Only a lock conflict means another program holds the run; any other database error is thrown
    // on unchanged.
    if (e.isLockConflict())
      throw JournalError(QStringLiteral("Run %1 is being sent by another program.").arg(runId));
    throw;
  }
  // No row means the journal has no run with this key.
  if (lock.row().isEmpty())
    throw JournalError(QStringLiteral("There is no run %1 in the journal.").arg(runId));
  return journal::RunState(lock.value(0).toInt());
}

RunLease::RunLease(Attachment &db, qint32 runId) : transaction_(db, Transaction::Ending::Rollback), runId_(runId) {
  lockRun(transaction_, runId);
}

RunLease::~RunLease() = default; // the transaction rolls back, releasing the lock

void RunLease::end(journal::RunState state, const QDateTime &when, std::optional<qint32> notSent) {
  using journal::ItemState;
  auto run = [&](const QString &sql, const QVariantMap &params) {
    Query q(transaction_, sql);
    q.setParams(params);
    q.execute();
  };
  const QVariantMap ofRun{{"RUNID", runId_}};
  // This must come before the in-flight sweep below, or the unsent recipient would be swept into
  // unknown with the rest; it only moves an item that is still in flight.
  if (notSent)
    run(QStringLiteral("UPDATE DISPATCH_ITEMS SET STATE = %1 WHERE RUNID = :RUNID AND CONTACTID = :CONTACTID "
                       "AND STATE = %2")
            .arg(int(ItemState::Waiting))
            .arg(int(ItemState::InFlight)),
        {{"RUNID", runId_}, {"CONTACTID", *notSent}});
  run(QStringLiteral("UPDATE DISPATCH_ITEMS SET STATE = %1, STAMP = :STAMP WHERE RUNID = :RUNID AND STATE = %2")
          .arg(int(ItemState::Unknown))
          .arg(int(ItemState::InFlight)),
      {{"RUNID", runId_}, {"STAMP", when}});
  // Only a finished run turns its leftover waiting items into skipped; for any other state they
  // stay waiting.
  if (state == journal::RunState::Finished)
    run(QStringLiteral("UPDATE DISPATCH_ITEMS SET STATE = %1, STAMP = :STAMP WHERE RUNID = :RUNID AND STATE = %2")
            .arg(int(ItemState::Skipped))
            .arg(int(ItemState::Waiting)),
        {{"RUNID", runId_}, {"STAMP", when}});
  run(QStringLiteral("UPDATE DISPATCH_RUNS SET STATE = :STATE, ENDED = :ENDED WHERE ID = :RUNID"),
      {{"RUNID", runId_}, {"STATE", int(state)}, {"ENDED", when}});
  // One commit stores the item updates and the run's row together and ends the transaction holding
  // the lock.
  transaction_.commit();
}
