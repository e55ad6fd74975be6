#pragma once
// Holds a run for the program that drives it: the run's row stays locked by a transaction
// of the lease's own until end(). Another program that finds the run marked running can
// thus tell a live run (the lock is held) from one whose program died (it is not).
#include "dispatch/journal/JournalStates.h"

#include "data/Transaction.h"

#include <QDateTime>

#include <optional>

class Attachment;

// Locks run's row in transaction until it ends, and returns the run's state. Throws
// JournalError when another transaction holds the row or there is no such run.
journal::RunState lockRun(Transaction &transaction, qint32 runId);

class RunLease {
public:
  // Throws JournalError when another program holds the run.
  RunLease(Attachment &db, qint32 runId);
  // Without end() the lock is simply released: the run stays marked running, and the next
  // recovery finds it interrupted.
  ~RunLease();
  RunLease(const RunLease &) = delete;
  RunLease &operator=(const RunLease &) = delete;

  qint32 runId() const { return runId_; }

  // Records the run's end: notSent, marked in flight but never sent (the run stopped during
  // the pause), goes back to waiting; whatever else is still in flight had no outcome
  // recorded and becomes unknown; a finished run's recipients still waiting (their contact
  // is gone, or a later run took them) become skipped.
  void end(journal::RunState state, const QDateTime &when, std::optional<qint32> notSent = std::nullopt);

private:
  Transaction transaction_;
  qint32 runId_;
};
