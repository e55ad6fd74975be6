#pragma once
// A run's progress, recipient by recipient: the in-flight mark before a message leaves and
// its outcome after, in the journal item and in the contact's status columns. Marks and
// outcomes gather in one transaction until commit(), so the outcome of one recipient and
// the in-flight mark of the next cost a single commit; nothing may leave before the commit
// that marks it.
#include "data/Query.h"
#include "data/Transaction.h"
#include "dispatch/DispatchChannel.h"

#include <QDateTime>

class RunRecorder {
public:
  RunRecorder(Attachment &db, DispatchChannel::Kind kind, qint32 runId);

  void markInFlight(qint32 contactId, const QString &phone, const QDateTime &when);
  void recordOutcome(qint32 contactId, const SendOutcome &outcome, const QDateTime &when);
  // A recipient left out because its number is on the opt-out list; its contact row keeps
  // the reset's "not sent".
  void recordOptedOut(qint32 contactId, const QString &phone, const QDateTime &when);
  // A recipient left out because its number got the message in this run already; its
  // contact row keeps the reset's "not sent".
  void recordSkipped(qint32 contactId, const QString &phone, const QDateTime &when);
  // The network's status report or the SMSC's receipt settled an accepted recipient:
  // delivered gives the contact SEND 3 (while it still holds this run's "sent"); either way
  // the journal item says so, with the receipt's words when there are some ("UNDELIV err:001").
  void recordDelivery(qint32 contactId, bool delivered, const QDateTime &when, const QString &receipt = {});
  // The contact's name, for a result line; empty for a contact gone.
  QString nameOf(qint32 contactId);
  // Commits what was marked and recorded, and returns the pause after a message (GSMTIME
  // of the settings row, read in the same transaction: 0 for none or no row). On failure
  // everything since the last commit is rolled back and the error thrown on.
  int commit();

private:
  void execute(Query &statement);
  void rollBack() noexcept;

  Transaction transaction_;
  DispatchChannel::Kind kind_;
  qint32 runId_;
  Query contact_;
  Query item_;
  Query inFlight_;
  Query optedOut_;
  Query name_;
  Query delivered_;
  Query settled_;
  Query pause_;
};
