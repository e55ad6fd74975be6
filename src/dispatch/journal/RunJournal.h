#pragma once
// The only code that starts, takes up and repairs runs in the journal. A run's recipients
// are written once, with the run, in the transaction that resets their status; from then
// on RunRecorder writes each one's progress and RunLease the run's end.
#include "common/Error.h"
#include "common/MasNameValue.h"
#include "dispatch/journal/JournalRun.h"

#include <QDateTime>

class Attachment;

// A run that cannot be taken up: it is going on in another program, or it does not exist.
BL_ERROR_CLASS(JournalError, AppError)

class RunJournal {
public:
  explicit RunJournal(Attachment &db) : db_(db) {}

  // Runs still marked running whose program is gone (no one holds their lease) become
  // interrupted, and their recipients in flight unknown. Returns how many runs that was.
  int recoverInterrupted(const QDateTime &when);

  // A new run: its row, the reset of its recipients' status (resetSql) and one waiting item
  // per message, committed together. Returns the run's key.
  qint32 begin(const JournalRun &run, const QString &resetSql, const TMasSMS &messages);

  // Takes up an ended run again: it is marked running and its unknown recipients are dealt
  // with as the operator chose, committed together. Throws JournalError when the run is
  // going on elsewhere or does not exist.
  JournalRun resume(qint32 runId, journal::UnknownChoice choice, const QDateTime &when);

  // The run as the journal has it; throws JournalError for an unknown key.
  JournalRun run(qint32 runId);

private:
  Attachment &db_;
};
