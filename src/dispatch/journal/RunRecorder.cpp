/*
 * Records one run's progress through a transaction of its own, which the caller commits in
 * batches. Each record and mark method fills the parameters of a statement prepared once in the
 * constructor and runs it through execute(). execute() rolls the whole transaction back when a
 * statement fails, so one failed write drops everything since the last commit. commit() reads the
 * pause setting and commits in the same step. The transaction is set to roll back when it ends, so
 * anything not committed is lost when the recorder goes.
 */
#include "dispatch/journal/RunRecorder.h"

#include "dispatch/StatusSql.h"
#include "dispatch/journal/JournalStates.h"
#include "dispatch/journal/ModemReferences.h"
#include "dispatch/journal/SmppMessageIds.h"

// The contact statement depends on the channel: gateway runs use gatewayOutcome and every other
// kind uses modemOutcome. Only the gateway form is given IDMESSAGE in recordOutcome.
RunRecorder::RunRecorder(Attachment &db, DispatchChannel::Kind kind, qint32 runId)
    : transaction_(db, Transaction::Ending::Rollback), kind_(kind), runId_(runId),
      contact_(transaction_, kind == DispatchChannel::Kind::Gateway ? status_sql::gatewayOutcome()
                                                                    : status_sql::modemOutcome()),
      item_(transaction_, QStringLiteral("UPDATE DISPATCH_ITEMS\nSET STATE = :STATE, FERROR = :FERROR, "
                                         "IDMESSAGE = :IDMESSAGE, PARTS = :PARTS, STAMP = :STAMP, MODEMREFS = :MODEMREFS,\n"
                                         "SMPPIDS = :SMPPIDS\n"
                                         "WHERE RUNID = :RUNID AND CONTACTID = :CONTACTID")),
      inFlight_(transaction_, QStringLiteral("UPDATE DISPATCH_ITEMS\nSET STATE = 1, PHONE = :PHONE, STAMP = :STAMP\n"
                                             "WHERE RUNID = :RUNID AND CONTACTID = :CONTACTID")),
      optedOut_(transaction_, QStringLiteral("UPDATE DISPATCH_ITEMS\nSET STATE = :STATE, PHONE = :PHONE, STAMP = :STAMP\n"
                                             "WHERE RUNID = :RUNID AND CONTACTID = :CONTACTID")),
      name_(transaction_, QStringLiteral("SELECT NAME FROM CONTACTS WHERE ID = :ID")),
      delivered_(transaction_, QStringLiteral("UPDATE CONTACTS\nSET SEND = 3\nWHERE ID = :ID AND SEND = 1")),
      settled_(transaction_, QStringLiteral("UPDATE DISPATCH_ITEMS\nSET STATE = :STATE, STAMP = :STAMP, RECEIPT = :RECEIPT\n"
                                            "WHERE RUNID = :RUNID AND CONTACTID = :CONTACTID AND STATE = %1")
                                 .arg(int(journal::ItemState::Accepted))),
      pause_(transaction_, QStringLiteral("SELECT FIRST 1 GSMTIME\nFROM RB_OPTIONS")) {}

// The mark, with the phone and time, only becomes visible to other transactions at the next
// commit().
void RunRecorder::markInFlight(qint32 contactId, const QString &phone, const QDateTime &when) {
  inFlight_.setParams({{"PHONE", phone}, {"STAMP", when}, {"RUNID", runId_}, {"CONTACTID", contactId}});
  execute(inFlight_);
}

// Only the journal item changes; the contact row is not written.
void RunRecorder::recordOptedOut(qint32 contactId, const QString &phone, const QDateTime &when) {
  optedOut_.setParams({{"STATE", int(journal::ItemState::OptedOut)},
                       {"PHONE", phone},
                       {"STAMP", when},
                       {"RUNID", runId_},
                       {"CONTACTID", contactId}});
  execute(optedOut_);
}

// Uses the same statement as recordOptedOut and differs only in the STATE it binds.
void RunRecorder::recordSkipped(qint32 contactId, const QString &phone, const QDateTime &when) {
  optedOut_.setParams({{"STATE", int(journal::ItemState::Skipped)},
                       {"PHONE", phone},
                       {"STAMP", when},
                       {"RUNID", runId_},
                       {"CONTACTID", contactId}});
  execute(optedOut_);
}

// Reads inside the recorder's own transaction; a missing contact gives a null QString.
QString RunRecorder::nameOf(qint32 contactId) {
  name_.setParam(QStringLiteral("ID"), contactId);
  execute(name_);
  return name_.row().isEmpty() ? QString() : name_.value(0).toString();
}

// The contact gets SEND 1 when accepted and 2 otherwise, with the time split into DATESEND and
// TIMESEND; the message id is kept only for an accepted message.
void RunRecorder::recordOutcome(qint32 contactId, const SendOutcome &outcome, const QDateTime &when) {
  const QVariant messageId = outcome.accepted ? outcome.messageId : QVariant();
  contact_.setParams({{"SEND", outcome.accepted ? 1 : 2},
                      {"DATESEND", when.date()},
                      {"TIMESEND", when.time()},
                      {"PARTSEND", outcome.parts},
                      {"FERROR", outcome.error},
                      {"ID", contactId}});
  if (kind_ == DispatchChannel::Kind::Gateway)
    contact_.setParam(QStringLiteral("IDMESSAGE"), messageId);
  execute(contact_);
  // NoAnswer outranks accepted. For example, with reach NoAnswer and accepted true, the item is
  // recorded Unknown even though the contact row was just given SEND 1.
  const auto state = outcome.reach == SendOutcome::Reach::NoAnswer ? journal::ItemState::Unknown
                     : outcome.accepted                              ? journal::ItemState::Accepted
                                                                     : journal::ItemState::Refused;
  item_.setParams({{"STATE", int(state)},
                   {"FERROR", outcome.error},
                   {"IDMESSAGE", messageId},
                   {"PARTS", outcome.parts},
                   {"STAMP", when},
                   {"MODEMREFS", modemReferences(outcome)},
                   {"SMPPIDS", smppMessageIds(outcome)},
                   {"RUNID", runId_},
                   {"CONTACTID", contactId}});
  execute(item_);
}

void RunRecorder::recordDelivery(qint32 contactId, bool delivered, const QDateTime &when, const QString &receipt) {
  // Only a delivery touches the contact. delivered_ raises SEND from 1 to 3 only, so a contact
  // whose status has changed since keeps it.
  if (delivered) {
    delivered_.setParam(QStringLiteral("ID"), contactId);
    execute(delivered_);
  }
  // settled_ only changes an item still Accepted, so a second report for the same recipient
  // changes nothing.
  settled_.setParams({{"STATE", int(delivered ? journal::ItemState::Delivered : journal::ItemState::Undelivered)},
                      {"STAMP", when},
                      {"RECEIPT", receipt.isEmpty() ? QVariant() : QVariant(receipt.left(40))},
                      {"RUNID", runId_},
                      {"CONTACTID", contactId}});
  execute(settled_);
}

// The statement's exception is thrown on after the rollback.
void RunRecorder::execute(Query &statement) {
  try {
    statement.execute();
  } catch (...) {
    rollBack();
    throw;
  }
}

// A failing rollback is swallowed so that the caller gets the error that caused it.
void RunRecorder::rollBack() noexcept {
  try {
    transaction_.rollback();
  } catch (...) {
    // the statement's own error is the one to report
  }
}

int RunRecorder::commit() {
  try {
    // The pause is read before the commit, in the same transaction as the writes it follows.
    pause_.execute();
    transaction_.commit();
  } catch (...) {
    rollBack();
    throw;
  }
  // No row or a NULL GSMTIME gives 0; a GSMTIME of 5 returns 5.
  return pause_.row().isEmpty() || pause_.value(0).isNull() ? 0 : pause_.value(0).toInt();
}
