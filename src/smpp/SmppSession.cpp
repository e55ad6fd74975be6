/*
 * Runs one SMPP session over an SmppSocket from a single thread. open() binds, send() queues
 * packed submit_sm parts, and each pump() handles the PDUs read so far, checks deadlines, sends
 * what the window and SmppPace allow, then polls the socket and the wake-up descriptor until the
 * next deadline. Parts move from queue_ to inFlight_, keyed by sequence number. They leave
 * inFlight_ when answerPart() sees their answer, go back to the front of the queue on a
 * retry-later status, or are reported unknown by drop(). After a drop the socket is null, and
 * pump() reconnects at reconnectAt_ until the timings' list runs out; giveUp() then sets lost_.
 */
#include "smpp/SmppSession.h"

#include "smpp/CommandId.h"
#include "smpp/CommandStatus.h"
#include "smpp/PduBuilders.h"
#include "smpp/PduReaders.h"
#include "smpp/SmppInterrupted.h"
#include "smpp/SmppSocket.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <poll.h>

using namespace std::chrono;
namespace command = smpp::command_id;
namespace status = smpp::command_status;

namespace {

// "ESME_RINVPASWD (invalid password)".
QString statusText(quint32 code) {
  const QString meaning = status::meaning(code);
  // When the table holds no meaning for the code, the bare name is used.
  return meaning.isEmpty() ? status::name(code) : QStringLiteral("%1 (%2)").arg(status::name(code), meaning);
}

void setSequence(QByteArray &pdu, quint32 sequence) {
  // Bytes 12 to 15 of the header hold the sequence number, big-endian, so the pdu must be at least
  // a header long.
  qToBigEndian<quint32>(sequence, pdu.data() + 12);
}

milliseconds untilThen(steady_clock::time_point then, steady_clock::time_point now) {
  // Rounded up, so a wait cannot end a fraction of a millisecond early and spin; never negative,
  // because poll() takes a negative timeout as waiting forever.
  return std::max(milliseconds(0), ceil<milliseconds>(then - now));
}

} // namespace

SmppSession::SmppSession(SmppSettings account, SmppSessionTimings timings)
    : account_(std::move(account)), timings_(std::move(timings)),
      pace_(account_.maxPerSecond, timings_.throttle) {}

SmppSession::~SmppSession() {
  // close() can throw, and a destructor must not.
  try {
    close();
  } catch (...) {
    // Nothing more can be done for a link that is going anyway.
  }
}

QString SmppSession::where() const {
  return QStringLiteral("%1:%2").arg(account_.host).arg(account_.port);
}

quint32 SmppSession::nextSequence() {
  // 0x00000001 to 0x7FFFFFFF, then round again.
  sequence_ = sequence_ >= 0x7FFFFFFF ? 1 : sequence_ + 1;
  // Bind, unbind and enquire_link draw from the same counter, so the sequence numbers of parts are
  // not consecutive.
  return sequence_;
}

milliseconds SmppSession::enquireInterval() const {
  // The account's seconds are raised to at least one, so a zero or negative setting does not check
  // the link on every pump.
  return timings_.enquireLink.count() > 0 ? timings_.enquireLink
                                          : milliseconds(seconds(std::max(1, account_.enquireLinkSeconds)));
}

void SmppSession::open() {
  // Clears an earlier give-up, so the session can be opened again after a lost link.
  lost_ = false;
  connectAndBind(Clock::now());
}

void SmppSession::connectAndBind(Clock::time_point now) {
  socket_.reset();
  input_.clear();
  output_.clear();
  // Nothing from an earlier connection may carry over: stale bytes or a pending enquire_link would
  // be taken as this link's.
  enquireSequence_ = 0;
  // Given the wake descriptor, so that a wake or stop can cut the connect short with
  // SmppInterrupted.
  auto socket = SmppSocket::connect(account_.host, account_.port, SmppTls{account_.tls, timings_.caFile},
                                    timings_.connect, wake_.fd());
  socket_ = std::move(socket);
  try {
    const quint32 sequence = nextSequence();
    write(smpp::bindPdu(account_, sequence), now);
    // The bind gets its own full connect timeout, counted from after the connect.
    const smpp::Pdu answer = awaitResponse(sequence, Clock::now() + timings_.connect);
    if (answer.commandId == command::GenericNack || answer.status != status::ESME_ROK)
      throw SmppError(
          QStringLiteral("The SMSC at %1 refused the bind: %2").arg(where(), statusText(answer.status)));
  } catch (...) {
    // With no socket the session counts as unbound, so a failed bind leaves it ready for the next
    // reconnect.
    socket_.reset();
    throw;
  }
  // The bind's answer counts as hearing from the SMSC and restarts the enquire_link interval.
  lastHeard_ = Clock::now();
}

smpp::Pdu SmppSession::awaitResponse(quint32 sequence, Clock::time_point deadline) {
  // Whatever handle() produces while waiting goes into this throwaway set and is not reported.
  SmppSessionEvents unused;
  for (;;) {
    while (auto pdu = smpp::takePdu(input_)) {
      if (pdu->sequence == sequence && command::isResponse(pdu->commandId))
        return *pdu;
      // PDUs other than the awaited answer are still handled, so a deliver_sm or enquire_link
      // during the wait gets its answer.
      handle(*pdu, unused, Clock::now());
    }
    const auto now = Clock::now();
    if (now >= deadline)
      throw SmppError(QStringLiteral("The SMSC at %1 did not answer in time").arg(where()));
    pollfd fds[2] = {{socket_->fd(), socket_->events(!output_.isEmpty()), 0}, {wake_.fd(), POLLIN, 0}};
    // Bytes the socket already holds raise no poll event, so the poll must not block then.
    const int timeout = socket_->hasBuffered() ? 0 : int(untilThen(deadline, now).count());
    if (::poll(fds, 2, timeout) < 0 && errno != EINTR)
      throw SmppError(QStringLiteral("Waiting for the SMSC at %1 failed").arg(where()));
    if (fds[1].revents & POLLIN)
      throw SmppInterrupted(QStringLiteral("The wait for the SMSC at %1 was stopped").arg(where()));
    if (!output_.isEmpty())
      socket_->writeSome(output_);
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) || socket_->hasBuffered())
      if (!socket_->readAvailable(input_) && input_.size() < smpp::kHeaderLength)
        throw SmppError(QStringLiteral("The SMSC at %1 closed the connection").arg(where()));
  }
}

void SmppSession::send(quint64 tag, const smpp::MessageFields &part) {
  // Made now, so a part the SMSC could never take is refused here; the sequence number
  // is written in when it leaves.
  queue_.push_back({tag, smpp::submitSmPdu(part, 0).toBytes()});
}

void SmppSession::withdraw(const QList<quint64> &tags) {
  // Only queued parts are taken back; parts in flight stay until they are answered or dropped.
  std::erase_if(queue_, [&](const Part &part) { return tags.contains(part.tag); });
}

QList<quint64> SmppSession::inFlightTags() const {
  QList<quint64> tags;
  for (const auto &[sequence, sent] : inFlight_)
    tags.append(sent.part.tag);
  return tags;
}

QList<DeliveryReceipt> SmppSession::takeReceipts() {
  // Hands over, and empties, the receipts gathered by the pumps since the last call.
  return std::exchange(receipts_, {});
}

void SmppSession::wake() {
  wake_.raise();
}

void SmppSession::stop() {
  // Set before the wake is raised, so the woken pump already sees it.
  stopped_ = true;
  wake_.raise();
}

void SmppSession::write(const smpp::Pdu &pdu, Clock::time_point) {
  output_.append(pdu.toBytes());
  // Flushed at once where possible; what the socket does not take stays in output_ for the next
  // poll.
  socket_->writeSome(output_);
}

void SmppSession::sendWhatMay(Clock::time_point now) {
  // A window of zero or less still lets one part out.
  const size_t window = size_t(std::max(1, account_.window));
  bool wrote = false;
  while (!queue_.empty() && inFlight_.size() < window && pace_.allows(now)) {
    Part part = std::move(queue_.front());
    queue_.pop_front();
    const quint32 sequence = nextSequence();
    // The number is written in only now, so a part put back after a retry-later goes out again
    // under a fresh one.
    setSequence(part.pdu, sequence);
    output_.append(part.pdu);
    inFlight_.emplace(sequence, Sent{std::move(part), now});
    // Recorded before the next pace check, so allows() counts this part.
    pace_.sent(now);
    wrote = true;
  }
  // One write for the whole batch.
  if (wrote)
    socket_->writeSome(output_);
}

void SmppSession::handle(const smpp::Pdu &pdu, SmppSessionEvents &events, Clock::time_point now) {
  lastHeard_ = now;
  switch (pdu.commandId) {
  case command::SubmitSmResp:
  case command::GenericNack:
    // Sequence 0 is never drawn, so it marks no enquire_link pending; even a generic_nack to our
    // enquire_link shows the link alive.
    if (pdu.sequence == enquireSequence_ && pdu.sequence != 0)
      enquireSequence_ = 0; // the SMSC heard us: the link is alive
    else
      answerPart(pdu, events, now);
    return;
  case command::EnquireLink:
    write(smpp::enquireLinkRespPdu(pdu.sequence), now);
    return;
  case command::EnquireLinkResp:
    if (pdu.sequence == enquireSequence_)
      enquireSequence_ = 0;
    return;
  case command::DeliverSm: {
    quint32 answer = status::ESME_ROK;
    try {
      if (auto receipt = smpp::receiptOf(smpp::readDeliverSm(pdu)))
        receipts_.append(*receipt);
    } catch (const SmppError &) {
      // A receipt that names no message, or a body cut short: sending it again cannot help.
      answer = 0x65; // ESME_RX_P_APPN
    }
    write(smpp::deliverSmRespPdu(pdu.sequence, answer), now);
    return;
  }
  case command::Unbind:
    write(smpp::unbindRespPdu(pdu.sequence), now);
    // write() tries to send the unbind_resp at once, before the drop in pump() clears the output.
    throw SmppError(QStringLiteral("The SMSC at %1 ended the session").arg(where()));
  default:
    // An answer nobody waits for is let go; a request the program does not take is refused.
    if (!command::isResponse(pdu.commandId))
      write(smpp::genericNackPdu(pdu.sequence, status::ESME_RINVCMDID), now);
  }
}

void SmppSession::handleInput(SmppSessionEvents &events, Clock::time_point now) {
  try {
    // Only whole PDUs are taken; a partial one stays in input_ until more is read.
    while (auto pdu = smpp::takePdu(input_))
      handle(*pdu, events, now);
  } catch (const SmppError &) {
    // A length no PDU can have: the stream cannot be read on. Said, then dropped.
    if (input_.size() >= smpp::kHeaderLength)
      output_.append(
          smpp::genericNackPdu(qFromBigEndian<quint32>(input_.constData() + 12), status::ESME_RINVCMDLEN)
              .toBytes());
    socket_->writeSome(output_);
    throw;
  }
}

void SmppSession::answerPart(const smpp::Pdu &pdu, SmppSessionEvents &events, Clock::time_point now) {
  const auto found = inFlight_.find(pdu.sequence);
  if (found == inFlight_.end())
    return; // an answer to a part given up already
  Part part = std::move(found->second.part);
  inFlight_.erase(found);
  // The part goes back to the front, so it leaves again before the parts queued after it.
  if (status::isRetryLater(pdu.status)) {
    pace_.throttled(now);
    queue_.push_front(std::move(part));
    return;
  }
  // Every other answer, refusals included, counts as an answer without complaint for the pace.
  pace_.answered(now);
  SmppPartAnswer answer{part.tag, pdu.status, {}};
  if (pdu.commandId == command::GenericNack && answer.status == status::ESME_ROK)
    answer.status = status::ESME_RUNKNOWNERR; // a refusal all the same
  if (pdu.commandId == command::SubmitSmResp && pdu.status == status::ESME_ROK) {
    try {
      answer.messageId = smpp::readSubmitSmResp(pdu);
    } catch (const SmppError &) {
      // Accepted without an id the program can read: no receipt will ever match it.
    }
  }
  events.answers.append(answer);
}

void SmppSession::drop(SmppSessionEvents &events, Clock::time_point now) {
  std::vector<std::pair<quint32, quint64>> lost;
  for (const auto &[sequence, sent] : inFlight_)
    lost.emplace_back(sequence, sent.part.tag);
  // Sorted by sequence, so unknown tags come in the order the parts were sent rather than in the
  // hash map's order.
  std::sort(lost.begin(), lost.end());
  for (const auto &[sequence, tag] : lost)
    events.unknown.append(tag);
  events.dropped = dropReason_;
  inFlight_.clear();
  socket_.reset();
  input_.clear();
  output_.clear();
  enquireSequence_ = 0;
  // The tries count from zero for each drop, so the first wait is always the list's first entry.
  reconnectTries_ = 0;
  // With no reconnect list, or after a stop, the queued parts are reported never sent at once.
  if (timings_.reconnect.isEmpty() || stopped_)
    giveUp(events, QStringLiteral("The connection to the SMSC at %1 was lost: %2").arg(where(), dropReason_));
  else
    reconnectAt_ = now + timings_.reconnect.first();
}

void SmppSession::giveUp(SmppSessionEvents &events, const QString &why) {
  lost_ = true;
  events.linkLost = why;
  for (const Part &part : queue_)
    events.neverSent.append(part.tag);
  queue_.clear();
}

void SmppSession::tryReconnect(SmppSessionEvents &events, Clock::time_point now) {
  try {
    connectAndBind(now);
    reconnectTries_ = 0;
  } catch (const SmppInterrupted &) {
    throw;
  } catch (const SmppError &e) {
    ++reconnectTries_;
    // With the default list of 1, 3 and 10 seconds, a drop waits 1 s; failures then wait 3 s and
    // 10 s, and the third failure gives up.
    if (reconnectTries_ >= timings_.reconnect.size())
      giveUp(events,
             QStringLiteral("The connection to the SMSC at %1 was lost (%2) and could not be made again: %3")
                 .arg(where(), dropReason_, e.text()));
    else
      reconnectAt_ = Clock::now() + timings_.reconnect.at(reconnectTries_);
  }
}

// The earliest moment pump() must act: a reconnect, an enquire_link due or overdue, a part's
// response timeout, or the pace's next slot; never later than the pump's end.
SmppSession::Clock::time_point SmppSession::nextDeadline(Clock::time_point now, Clock::time_point pumpEnd) {
  Clock::time_point next = pumpEnd;
  if (lost_)
    return next;
  if (!socket_)
    return std::min(next, reconnectAt_);
  next = std::min(next, enquireSequence_ ? enquireSent_ + timings_.response : lastHeard_ + enquireInterval());
  for (const auto &[sequence, sent] : inFlight_)
    next = std::min(next, sent.at + timings_.response);
  // The pace counts only when the window has room; otherwise an answer frees a place, and it
  // arrives through the poll anyway.
  if (!queue_.empty() && inFlight_.size() < size_t(std::max(1, account_.window)))
    next = std::min(next, pace_.nextSlot(now));
  return next;
}

SmppSessionEvents SmppSession::pump(milliseconds wait) {
  const auto end = Clock::now() + wait;
  SmppSessionEvents events;
  for (;;) {
    auto now = Clock::now();
    // A stop while the link is down ends the reconnecting, and the queued parts are reported never
    // sent.
    if (!socket_ && !lost_ && stopped_)
      giveUp(events,
             QStringLiteral("The connection to the SMSC at %1 was lost: %2").arg(where(), dropReason_));
    if (!socket_ && !lost_ && now >= reconnectAt_) {
      try {
        tryReconnect(events, now);
      } catch (const SmppInterrupted &) {
        // The wake is taken here, or the next poll would return at once.
        wake_.take();
        events.woken = true;
        return events;
      }
      now = Clock::now();
    }
    if (socket_) {
      try {
        // What came behind the bind's answer in the same read.
        handleInput(events, now);
        if (enquireSequence_ && now >= enquireSent_ + timings_.response)
          throw SmppError(QStringLiteral("The SMSC at %1 did not answer enquire_link").arg(where()));
        // Any part left unanswered past the response time counts as a dead link.
        for (const auto &[sequence, sent] : inFlight_)
          if (now >= sent.at + timings_.response)
            throw SmppError(QStringLiteral("The SMSC at %1 left a submit_sm unanswered").arg(where()));
        // Checks only a quiet link, since handle() updates lastHeard_ for every PDU.
        if (!enquireSequence_ && now >= lastHeard_ + enquireInterval()) {
          enquireSequence_ = nextSequence();
          enquireSent_ = now;
          write(smpp::enquireLinkPdu(enquireSequence_), now);
        }
        sendWhatMay(now);
      } catch (const SmppError &e) {
        dropReason_ = e.text();
        drop(events, now);
        // Back to the top, where a stop is dealt with before the next poll.
        continue;
      }
    }

    const bool buffered = socket_ && socket_->hasBuffered();
    const int timeout =
        (!events.empty() || buffered) ? 0 : int(untilThen(nextDeadline(now, end), now).count());
    pollfd fds[2] = {{wake_.fd(), POLLIN, 0}, {-1, 0, 0}};
    // Without a socket, only the wake descriptor is polled.
    if (socket_)
      fds[1] = {socket_->fd(), socket_->events(!output_.isEmpty()), 0};
    if (::poll(fds, socket_ ? 2 : 1, timeout) < 0 && errno != EINTR)
      throw SmppError(QStringLiteral("Waiting for the SMSC at %1 failed").arg(where()));
    if (fds[0].revents & POLLIN) {
      wake_.take();
      events.woken = true;
    }
    if (socket_ && (fds[1].revents || buffered)) {
      now = Clock::now();
      try {
        if (!output_.isEmpty())
          socket_->writeSome(output_);
        if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) || buffered) {
          const bool open = socket_->readAvailable(input_);
          handleInput(events, now);
          // The close is acted on only after the PDUs that arrived before it have been handled.
          if (!open)
            throw SmppError(QStringLiteral("The SMSC at %1 closed the connection").arg(where()));
        }
      } catch (const SmppError &e) {
        dropReason_ = e.text();
        drop(events, now);
      }
    }
    // Returns early with anything to report, and otherwise only once the pump's time is up.
    if (events.woken || !events.empty() || Clock::now() >= end)
      return events;
  }
}

void SmppSession::close() {
  queue_.clear();
  if (!socket_)
    return;
  wake_.take(); // a wake meant for a pump must not cut the goodbye short
  try {
    const quint32 sequence = nextSequence();
    write(smpp::unbindPdu(sequence), Clock::now());
    awaitResponse(sequence, Clock::now() + timings_.unbind);
  } catch (const SmppError &) {
    // The SMSC may already be gone: the connection closes all the same.
  }
  socket_.reset();
  // Parts in flight are cleared without being reported to anyone.
  inFlight_.clear();
  input_.clear();
  output_.clear();
}
