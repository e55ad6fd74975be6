/*
 * Drives one SmppSession per open. submit splits a message into parts, tags each one and records
 * its owner; collect pumps the session, and take turns part answers, dropped connections and a
 * lost link into per-recipient outcomes queued in ready_. Between them, recipients_ and
 * partOwners_ track every recipient still awaiting its outcome; finish removes the recipient from
 * both and queues its outcome, so a tracked recipient yields one result. abandon, and close
 * through it, empty both maps, sorting what was dropped into not sent and unknown. interrupt may
 * come from another thread, so it and open touch session_ under sessionMutex_.
 */
#include "dispatch/SmppChannel.h"

#include "smpp/CommandStatus.h"
#include "smpp/SmppSession.h"
#include "smpp/SubmitParts.h"

#include <QSet>

namespace {

// An international number ("+79161234567", or its E.164 digits alone, as the run's number check
// hands them: 7 to 15 digits, never a leading 0) goes with TON 1 / NPI 1; anything else as
// written, of unknown type.
smpp::Destination destinationOf(const QString &phone) {
  const QString written = phone.trimmed();
  const bool plus = written.startsWith(QLatin1Char('+'));
  const QString digits = plus ? written.mid(1) : written;
  const bool allDigits =
      !digits.isEmpty() && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit(); });
  // For example, "+0123" is all digits after the plus and goes as "0123" with 1/1. "89161234567"
  // (11 digits, no leading 0) also goes with 1/1. "0123456" has a leading 0, so it goes as written
  // with TON 0 and NPI 1, and "ABC" goes with TON 0 and NPI 0.
  if (allDigits &&
      (plus || (digits.size() >= 7 && digits.size() <= 15 && digits.front() != QLatin1Char('0'))))
    return {digits, 1, 1};
  return {written, 0, quint8(allDigits ? 1 : 0)};
}

} // namespace

SmppChannel::SmppChannel(SmppSettings settings) : SmppChannel(std::move(settings), SmppSessionTimings{}) {}

SmppChannel::SmppChannel(SmppSettings settings, SmppSessionTimings timings)
    : settings_(std::move(settings)), timings_(std::move(timings)) {}

SmppChannel::~SmppChannel() {
  close();
}

int SmppChannel::open(int, const QString &) {
  {
    // In place before the bind, so that interrupt() can cut the connecting and binding short.
    std::lock_guard lock(sessionMutex_);
    session_ = std::make_unique<SmppSession>(settings_, timings_);
    // A stop that came before the session existed is passed on at once, so the open below ends
    // with SmppInterrupted instead of binding.
    if (interrupted_)
      session_->stop();
  }
  try {
    session_->open();
  } catch (...) {
    std::lock_guard lock(sessionMutex_);
    // After a failed open there is no session: submit then reports each message as never left, and
    // collect returns only those outcomes.
    session_.reset();
    throw;
  }
  // A lost-link text left by an earlier session no longer applies once a new session is bound.
  linkLost_.clear();
  return 0;
}

int SmppChannel::capacity() const {
  // Never below 1, even when the window is set lower, so there is always room for one message.
  return std::max(1, settings_.window);
}

void SmppChannel::submit(const TRecSMS &message, const RecipientInputs &) {
  // The fields are in declaration order: id and phone, no tags or message ids yet, and zero for
  // answered, sent and refusal.
  Recipient recipient{message.Id, message.Phone, {}, {}, 0, 0, 0};
  // Without a usable session, the message is queued as never left for the next collect, and the
  // session is not touched.
  if (!linkLost_.isEmpty() || !session_) {
    SendOutcome outcome;
    outcome.reach = SendOutcome::Reach::NeverLeft;
    outcome.phone = message.Phone;
    outcome.answer = linkLost_.isEmpty() ? QStringLiteral("The SMPP session is not open") : linkLost_;
    ready_.append({message.Id, outcome});
    return;
  }
  try {
    const QList<smpp::MessageFields> parts =
        smpp::submitParts(message.Text, destinationOf(message.Phone), settings_, reference_++);
    for (const smpp::MessageFields &part : parts) {
      const quint64 tag = nextTag_++;
      session_->send(tag, part);
      recipient.tags.append(tag);
      partOwners_.insert(tag, message.Id);
    }
  } catch (const AppError &e) {
    // A part the SMSC could never take (an address too long): refused before anything left.
    session_->withdraw(recipient.tags);
    for (quint64 tag : recipient.tags)
      partOwners_.remove(tag);
    SendOutcome outcome;
    outcome.phone = message.Phone;
    outcome.error = 1000;
    outcome.answer = e.text();
    ready_.append({message.Id, outcome});
    return;
  }
  // There is one empty id slot per part, and take fills a slot as its part is accepted.
  // insert_or_assign replaces any entry already held under the same id.
  recipient.messageIds = QStringList(recipient.tags.size(), QString());
  recipients_.insert_or_assign(message.Id, std::move(recipient));
}

QList<ChannelResult> SmppChannel::collect(std::chrono::milliseconds wait) {
  using Clock = std::chrono::steady_clock;
  // With no session, only the queued outcomes are returned, and nothing waits.
  if (!session_)
    return std::exchange(ready_, {});
  const auto deadline = Clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Outcomes in hand: one pass without waiting, so queued parts still leave.
    const SmppSessionEvents events = session_->pump(
        ready_.isEmpty() ? std::max(std::chrono::milliseconds(0), left) : std::chrono::milliseconds(0));
    take(events);
    // It returns once an outcome is ready, the pump reports itself woken, or the deadline has
    // passed; otherwise it pumps again with the time that is left.
    if (!ready_.isEmpty() || events.woken || Clock::now() >= deadline)
      return std::exchange(ready_, {});
  }
}

void SmppChannel::take(const SmppSessionEvents &events) {
  for (const SmppPartAnswer &answer : events.answers) {
    const auto owner = partOwners_.constFind(answer.tag);
    // Answers for tags that are no longer owned, because they were withdrawn or their recipient
    // has finished, are ignored.
    if (owner == partOwners_.constEnd())
      continue;
    const auto found = recipients_.find(*owner);
    partOwners_.erase(owner);
    if (found == recipients_.end())
      continue;
    Recipient &recipient = found->second;
    ++recipient.answered;
    if (answer.status == smpp::command_status::ESME_ROK) {
      // The id goes into the slot at the part's position in tags, so message ids stay in part
      // order.
      recipient.messageIds[recipient.tags.indexOf(answer.tag)] = answer.messageId;
    } else if (recipient.refusal == 0) {
      recipient.refusal = answer.status;
      // The message is refused whatever becomes of its other parts: those still queued stay back.
      QList<quint64> waiting;
      for (quint64 tag : recipient.tags)
        if (partOwners_.contains(tag))
          waiting.append(tag);
      const QList<quint64> inAir = session_->inFlightTags();
      for (quint64 tag : waiting)
        if (!inAir.contains(tag)) {
          session_->withdraw({tag});
          partOwners_.remove(tag);
          ++recipient.answered;
        }
    }
    if (recipient.answered == recipient.tags.size())
      finish(recipient.id, outcomeOf(recipient));
  }

  // In the air when the connection dropped: unknown, and the rest of the message stays back.
  const bool goOn = events.linkLost.isEmpty();
  QSet<qint32> lost;
  // Several unknown tags can belong to one recipient; the set gives that recipient a single
  // outcome.
  for (quint64 tag : events.unknown)
    if (const auto owner = partOwners_.constFind(tag); owner != partOwners_.constEnd())
      lost.insert(*owner);
  for (qint32 id : lost) {
    const auto found = recipients_.find(id);
    if (found == recipients_.end())
      continue;
    // The recipient's remaining parts are withdrawn so that none of them leaves after the drop.
    session_->withdraw(found->second.tags);
    SendOutcome outcome;
    outcome.reach = SendOutcome::Reach::NoAnswer;
    outcome.phone = found->second.phone;
    outcome.parts = qint32(found->second.tags.size());
    outcome.answer = events.dropped.isEmpty()
                         ? QStringLiteral("The connection to the SMSC dropped before it answered")
                         : events.dropped;
    // othersGoOn is false when the same events also report the link lost for good.
    outcome.othersGoOn = goOn;
    finish(id, outcome);
  }

  if (events.linkLost.isEmpty())
    return;
  // The session is gone for good: what never left is still to be tried, a message partly
  // out is unknown.
  linkLost_ = events.linkLost;
  QList<qint32> remaining;
  // The ids are copied first because finish erases from recipients_ while the loop walks them.
  for (const auto &[id, recipient] : recipients_)
    remaining.append(id);
  for (qint32 id : remaining) {
    const Recipient &recipient = recipients_.at(id);
    SendOutcome outcome;
    // A recipient with any part answered counts as unknown; one with none answered is reported as
    // never left, so it is still to be tried.
    outcome.reach = recipient.answered > 0 ? SendOutcome::Reach::NoAnswer : SendOutcome::Reach::NeverLeft;
    outcome.phone = recipient.phone;
    outcome.answer = linkLost_;
    finish(id, outcome);
  }
}

SendOutcome SmppChannel::outcomeOf(const Recipient &recipient) const {
  SendOutcome outcome;
  outcome.phone = recipient.phone;
  outcome.parts = qint32(recipient.tags.size());
  outcome.accepted = recipient.refusal == 0;
  for (const QString &id : recipient.messageIds)
    if (!id.isEmpty() || outcome.accepted)
      outcome.messageIds.append(id);
  if (!outcome.accepted) {
    outcome.error = qint32(recipient.refusal);
    outcome.answer = smpp::command_status::describe(recipient.refusal);
  }
  return outcome;
}

void SmppChannel::finish(qint32 id, SendOutcome outcome) {
  const auto found = recipients_.find(id);
  // Dropping the recipient and its tags makes any later answer for those parts hit the ignored
  // cases in take.
  if (found != recipients_.end()) {
    for (quint64 tag : found->second.tags)
      partOwners_.remove(tag);
    recipients_.erase(found);
  }
  ready_.append({id, std::move(outcome)});
}

void SmppChannel::interrupt() {
  std::lock_guard lock(sessionMutex_);
  // The flag is set under the lock, so an open() that starts later also stops at once.
  interrupted_ = true;
  if (session_)
    session_->stop();
}

AbandonedMessages SmppChannel::abandon() {
  AbandonedMessages dropped;
  // Outcomes not yet collected are sorted too: never left counts as not sent, and every other
  // outcome, even an accepted one, counts as unknown.
  for (const ChannelResult &result : std::exchange(ready_, {}))
    (result.outcome.reach == SendOutcome::Reach::NeverLeft ? dropped.notSent : dropped.unknown)
        .append(result.id);
  const QList<quint64> inAir = session_ ? session_->inFlightTags() : QList<quint64>{};
  for (const auto &[id, recipient] : recipients_) {
    // A recipient counts as having left when one of its parts was answered or is in the air;
    // otherwise it goes back as not sent.
    const bool left = recipient.answered > 0 || std::any_of(recipient.tags.cbegin(), recipient.tags.cend(),
                                                            [&](quint64 tag) { return inAir.contains(tag); });
    (left ? dropped.unknown : dropped.notSent).append(id);
    if (session_)
      session_->withdraw(recipient.tags);
  }
  recipients_.clear();
  partOwners_.clear();
  return dropped;
}

void SmppChannel::close() {
  // Abandoning first withdraws every part still queued. The session is then taken out under the
  // mutex, so interrupt() cannot reach it while it closes outside the lock.
  abandon();
  std::unique_ptr<SmppSession> session;
  {
    std::lock_guard lock(sessionMutex_);
    session = std::move(session_);
  }
  if (session)
    session->close();
}

QList<DeliveryReceipt> SmppChannel::takeReceipts() {
  // With no session there are no receipts to take, so the result is empty.
  return session_ ? session_->takeReceipts() : QList<DeliveryReceipt>{};
}
