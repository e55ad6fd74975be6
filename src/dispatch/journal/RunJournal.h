#pragma once
// The only code that starts, takes up, ends and repairs runs in the journal. A run's
// recipients are written once, with the run, in the transaction that resets their status;
// from then on RunRecorder writes each one's progress, and end() the run's end.
//
// A running run carries the connection of the program sending it. A run marked running whose
// connection is gone was left by a program that died: its recipients in flight are unknown.
// Only the login that started a run is sure to see its connection (a server shows each login
// its own), so only that login ever declares the run dead; another leaves it be.
#include "common/Error.h"
#include "common/MasNameValue.h"
#include "dispatch/journal/JournalRun.h"

#include <QDateTime>

#include <QList>

#include <optional>

class Attachment;

// A run that cannot be taken up: it is going on in another program, or it does not exist.
BL_ERROR_CLASS(JournalError, AppError)

class RunJournal {
public:
  explicit RunJournal(Attachment &db) : db_(db) {}

  // Runs still marked running whose program is gone become interrupted, and their
  // recipients in flight unknown. Returns how many runs that was.
  int recoverInterrupted(const QDateTime &when);

  // A new run, marked running on this connection: its row, the reset of its recipients'
  // status and one waiting item per recipient, committed together. Returns the run's key.
  qint32 begin(const JournalRun &run, const RecipientQuery &recipients);

  // Takes up an ended run again: it is marked running on this connection and its unknown
  // recipients are dealt with as the operator chose, committed together. Throws JournalError
  // when the run is going on elsewhere or does not exist.
  JournalRun resume(qint32 runId, journal::UnknownChoice choice, const QDateTime &when);

  // Some unknown recipients of an ended run, as the gateway's or the phone's records show
  // them to have gone out: recorded accepted, the others left unknown. Throws JournalError
  // as resume() does.
  void countSent(qint32 runId, const QList<qint32> &contacts);

  // Records the run's end: notSent, marked in flight but never sent, go back to waiting;
  // whatever else is still in flight had no outcome recorded and becomes unknown; a finished
  // run's recipients still waiting (their contact is gone, or a later run took them) become
  // skipped.
  // inFlight, when the caller knows exactly which recipients are still in flight, spares
  // a pass over all the run's items (a stop must end at once, whatever the run's size).
  void end(qint32 runId, journal::RunState state, const QDateTime &when, const QList<qint32> &notSent = {},
           const std::optional<QList<qint32>> &inFlight = std::nullopt);

  // The run as the journal has it; throws JournalError for an unknown key.
  JournalRun run(qint32 runId);

private:
  Attachment &db_;
};
