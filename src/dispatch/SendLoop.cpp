#include "dispatch/SendLoop.h"

#include "compose/MessageStream.h"
#include "dispatch/RecipientNumbers.h"
#include "dispatch/ResultLine.h"
#include "dispatch/SmppReceipts.h"
#include "dispatch/StopSignal.h"
#include "dispatch/journal/RunRecorder.h"

#include <algorithm>

namespace {

using std::chrono::milliseconds;

// Early receipts: how many are kept at most, and how many times each is tried again.
constexpr qsizetype kEarlyReceiptsKept = 10000;
constexpr int kEarlyReceiptTries = 16;

milliseconds atLeastZero(std::chrono::steady_clock::duration span) {
  return std::max(milliseconds(0), std::chrono::ceil<milliseconds>(span));
}

} // namespace

SendLoop::SendLoop(Parts parts, SendingLimits limits, RunCounts &counts)
    : parts_(std::move(parts)), limits_(limits), counts_(counts), rate_(limits.rateCap) {}

int SendLoop::limit() const {
  // A pause after each message means one message at a time.
  if (pause_ > 0)
    return 1;
  return std::clamp(std::min(limits_.inFlight, parts_.channel.capacity()), 1, 256);
}

SendLoop::End SendLoop::run() {
  pause_ = parts_.recorder.commit(); // nothing to commit yet: it reads the pause
  for (;;) {
    if (parts_.stop.requested())
      return stopNow();
    const auto now = Steady::now();
    const bool open = windowOpen();
    const TMasSMS batch = open && mayRefill(now) ? takeBatch(now) : TMasSMS();
    const bool outcomesDue =
        !heldLines_.isEmpty() && (inFlight_.isEmpty() || now - heldSince_ >= commitEvery);
    if (!batch.isEmpty() || outcomesDue) {
      commitAndShow(batch);
      if (!batch.isEmpty()) {
        // A stop pressed while the lines before were shown: this batch has not left yet.
        if (parts_.stop.requested()) {
          for (const TRecSMS &message : batch)
            notSent_.append(message.Id);
          counts_.inFlight -= int(batch.size());
          counts_.waiting += int(batch.size());
          return stopNow();
        }
        handOver(batch);
      }
    }
    // Lines committed a while ago show even when no commit follows (the rest hang at the
    // gateway).
    if (!committedLines_.isEmpty() && Steady::now() - lastShown_ >= showEvery)
      showNow();
    if (inFlight_.isEmpty() && (exhausted_ || !channelLost_.isEmpty())) {
      // Messages that never left change the counts without a line: the window gets them too.
      commitAndShow({}, Show::Now);
      return channelLost_.isEmpty() ? End::Complete : End::ChannelLost;
    }
    if (inFlight_.isEmpty() && !open) {
      waitForWindow();
      continue;
    }
    if (inFlight_.isEmpty()) {
      if (!committedLines_.isEmpty())
        showNow();
      waitForRate();
      continue;
    }
    take(parts_.channel.collect(collectWait(Steady::now())));
    if (pause_ > 0 && !heldLines_.isEmpty()) {
      commitAndShow({});
      if (pause_ > 0)
        parts_.pause(milliseconds(qint64(pause_) * 1000));
    }
  }
}

bool SendLoop::mayRefill(Steady::time_point now) {
  if (exhausted_ || !channelLost_.isEmpty())
    return false;
  const int room = limit() - int(inFlight_.size());
  if (room <= 0 || rate_.allowance(now) <= 0)
    return false;
  // Refilled in steps, so that one commit carries many in-flight marks: at once when nothing
  // is in the air or outcomes wait for their commit anyway, else once a quarter is free.
  const bool outcomesDue = !heldLines_.isEmpty() && now - heldSince_ >= commitEvery;
  return inFlight_.isEmpty() || outcomesDue || room >= std::max(1, limit() / 4);
}

TMasSMS SendLoop::takeBatch(Steady::time_point now) {
  const int count = std::min(limit() - int(inFlight_.size()), rate_.allowance(now));
  TMasSMS batch;
  int optedOut = 0;
  int setAside = 0; // by the number check
  try {
    const TMasSMS taken = parts_.messages.next(count);
    exhausted_ = parts_.messages.atEnd();
    if (parts_.numbers)
      parts_.numbers->readAhead(taken);
    const QDateTime stamp = parts_.clock();
    for (const TRecSMS &message : taken) {
      const CheckedNumber *read = parts_.numbers ? parts_.numbers->readFor(message.Id) : nullptr;
      if (parts_.optOuts &&
          (read ? parts_.optOuts->contains(message.Phone, *read) : parts_.optOuts->contains(message.Phone))) {
        parts_.recorder.recordOptedOut(message.Id, message.Phone, stamp);
        holdLine(result_line::optedOut(message.Phone));
        ++optedOut;
        continue;
      }
      TRecSMS leaving = message;
      if (parts_.numbers && !numberLetsGo(leaving, stamp)) {
        ++setAside;
        continue;
      }
      parts_.recorder.markInFlight(message.Id, message.Phone, stamp);
      batch.append(leaving);
    }
  } catch (...) {
    // The messages of the lines held did go out: their lines show before the run ends.
    showEverything();
    throw;
  }
  counts_.waiting -= int(batch.size()) + optedOut + setAside;
  counts_.optedOut += optedOut;
  counts_.inFlight += int(batch.size());
  return batch;
}

bool SendLoop::numberLetsGo(TRecSMS &message, const QDateTime &stamp) {
  const RecipientNumbers::Verdict verdict = parts_.numbers->check(message.Id, message.Phone);
  switch (verdict.kind) {
  case RecipientNumbers::Verdict::Kind::Send:
    message.Phone = verdict.phone;
    return true;
  case RecipientNumbers::Verdict::Kind::Invalid: {
    SendOutcome outcome;
    outcome.error = kInvalidNumberError;
    outcome.phone = message.Phone;
    outcome.answer = verdict.reason;
    parts_.recorder.recordOutcome(message.Id, outcome, stamp);
    holdLine(result_line::invalidNumber(message.Text, message.Phone, verdict.reason));
    ++counts_.refused;
    return false;
  }
  case RecipientNumbers::Verdict::Kind::AlreadySent:
    parts_.recorder.recordSkipped(message.Id, message.Phone, stamp);
    holdLine(
        result_line::alreadySent(message.Text, message.Phone, parts_.recorder.nameOf(verdict.firstContact)));
    return false;
  }
  return false;
}

void SendLoop::commitAndShow(const TMasSMS &batch, Show show) {
  try {
    pause_ = parts_.recorder.commit();
  } catch (...) {
    if (!batch.isEmpty()) { // rolled back: they never left
      counts_.inFlight -= int(batch.size());
      counts_.waiting += int(batch.size());
    }
    showEverything();
    throw;
  }
  committedLines_.append(std::exchange(heldLines_, {}));
  // One message at a time, each line shows as it comes; many in the air, the window gets
  // them in a few calls a second, so that its own work does not hold the run back. Never
  // more than a window's worth wait: a crash then loses fewer than twice that many lines.
  if (show == Show::Now || limit() == 1 || committedLines_.size() >= limit() ||
      Steady::now() - lastShown_ >= showEvery)
    showNow();
}

void SendLoop::showNow() {
  lastShown_ = Steady::now();
  parts_.window.RecipientsDone(std::exchange(committedLines_, {}), counts_);
}

void SendLoop::showEverything() {
  committedLines_.append(std::exchange(heldLines_, {}));
  showNow();
}

void SendLoop::handOver(const TMasSMS &batch) {
  // The account and the flash box as the window shows them now, for the whole batch.
  RecipientInputs inputs;
  try {
    inputs = parts_.window.recipientInputs();
  } catch (...) {
    for (const TRecSMS &message : batch) // marked in flight, but none left
      notSent_.append(message.Id);
    throw;
  }
  for (const TRecSMS &message : batch) {
    inFlight_.insert(message.Id, message);
    parts_.channel.submit(message, inputs);
  }
  rate_.sent(int(batch.size()));
}

void SendLoop::take(const QList<ChannelResult> &results) {
  for (const ChannelResult &result : results) {
    const auto found = inFlight_.constFind(result.id);
    if (found == inFlight_.constEnd())
      continue;
    const TRecSMS message = *found;
    inFlight_.erase(found);
    --counts_.inFlight;
    rate_.answered(Steady::now());
    const SendOutcome &outcome = result.outcome;
    if (outcome.reach == SendOutcome::Reach::NeverLeft) {
      // Nothing went out: still to be tried, and the rest are left for continuing.
      notSent_.append(message.Id);
      ++counts_.waiting;
      if (channelLost_.isEmpty() && !parts_.stop.requested())
        channelLost_ = outcome.answer;
      continue;
    }
    // Several modems: the line says which port sent it.
    const QString phone =
        outcome.port.isEmpty() ? outcome.phone : QStringLiteral("%1 (%2)").arg(outcome.phone, outcome.port);
    const QString line = outcome.accepted ? result_line::accepted(message.Text, phone)
                                          : result_line::refused(message.Text, phone, outcome.answer);
    ++(outcome.accepted ? counts_.accepted : counts_.refused);
    holdLine(line);
    try {
      parts_.recorder.recordOutcome(message.Id, outcome, parts_.clock());
    } catch (...) {
      showEverything();
      throw;
    }
    if (outcome.accepted)
      deliveries_.expect(message.Id, outcome.phone, outcome.references);
    if (outcome.accepted && !outcome.messageIds.isEmpty()) {
      receipts_.expect(message.Id, outcome.messageIds);
      newlyExpected_ = true;
    }
    // It may have gone out: recorded unknown, and nothing more is sent.
    if (outcome.reach == SendOutcome::Reach::NoAnswer && !outcome.othersGoOn && channelLost_.isEmpty())
      channelLost_ = outcome.answer;
  }
  settleDeliveries();
}

QList<DeliveryReceipt> SendLoop::takeUnplacedReceipts() {
  // Every outcome is in: a receipt that came before its recipient's last part was answered
  // finds it now. What still settles nobody is about an earlier run's message.
  QList<DeliveryReceipt> unplaced = std::exchange(unplaced_, {});
  for (const EarlyReceipt &early : std::exchange(earlyReceipts_, {}))
    unplaced.append(early.receipt);
  QList<DeliveryReceipt> left;
  bool settled = false;
  for (const DeliveryReceipt &receipt : unplaced) {
    if (smpp_receipts::settle(receipts_, receipt, parts_.recorder, parts_.clock()))
      settled = true;
    else
      left.append(receipt);
  }
  if (settled)
    parts_.recorder.commit();
  return left;
}

void SendLoop::settleDeliveries() {
  // Reports and receipts come behind the answers of their parts: the recipients settled are
  // in hand.
  try {
    for (const StatusReport &report : parts_.channel.takeStatusReports())
      if (const auto settled = deliveries_.take(report))
        parts_.recorder.recordDelivery(settled->recipient, settled->delivered, parts_.clock());
    if (newlyExpected_ && !earlyReceipts_.isEmpty()) {
      QList<EarlyReceipt> again;
      for (EarlyReceipt &early : std::exchange(earlyReceipts_, {}))
        if (!smpp_receipts::settle(receipts_, early.receipt, parts_.recorder, parts_.clock())) {
          if (--early.triesLeft > 0)
            again.append(std::move(early));
          else if (unplaced_.size() < kEarlyReceiptsKept)
            unplaced_.append(early.receipt);
        }
      earlyReceipts_ = std::move(again);
    }
    newlyExpected_ = false;
    for (const DeliveryReceipt &receipt : parts_.channel.takeReceipts())
      // A final receipt that settles nobody may name a part whose recipient is still being
      // answered; one already reported is tried a few times in vain.
      if (!smpp_receipts::settle(receipts_, receipt, parts_.recorder, parts_.clock()) &&
          receipt.outcome != DeliveryReceipt::Outcome::Pending) {
        if (earlyReceipts_.size() < kEarlyReceiptsKept)
          earlyReceipts_.append({receipt, kEarlyReceiptTries});
        else if (unplaced_.size() < kEarlyReceiptsKept)
          unplaced_.append(receipt);
      }
  } catch (...) {
    showEverything();
    throw;
  }
}

std::chrono::milliseconds SendLoop::collectWait(Steady::time_point now) {
  // Nothing due: the wait still ends now and then, though a stop interrupts it anyway.
  milliseconds wait(1000);
  if (!heldLines_.isEmpty())
    wait = std::min(wait, atLeastZero(heldSince_ + commitEvery - now));
  if (!committedLines_.isEmpty())
    wait = std::min(wait, atLeastZero(lastShown_ + showEvery - now));
  const bool roomLeft = limit() > int(inFlight_.size());
  if (roomLeft && !exhausted_ && channelLost_.isEmpty() && rate_.allowance(now) <= 0 &&
      rate_.nextSlot() != RateCap::Clock::time_point::max())
    wait = std::min(wait, atLeastZero(rate_.nextSlot() - now));
  return wait;
}

void SendLoop::holdLine(const QString &line) {
  if (heldLines_.isEmpty())
    heldSince_ = Steady::now();
  heldLines_.append(line);
}

bool SendLoop::windowOpen() const {
  return !parts_.quietHours.isSet() || parts_.quietHours.allows(parts_.clock());
}

void SendLoop::waitForWindow() {
  if (!committedLines_.isEmpty())
    showNow();
  const QDateTime now = parts_.clock();
  const QDateTime until = parts_.quietHours.nextStart(now);
  parts_.window.WaitingForWindow(until);
  parts_.pause(std::max(milliseconds(1), milliseconds(now.msecsTo(until))));
}

void SendLoop::waitForRate() {
  // Nothing is in the air here, so every slot held frees at a known moment.
  const auto now = Steady::now();
  if (rate_.allowance(now) <= 0)
    parts_.stop.pause(atLeastZero(rate_.nextSlot() - now));
}

SendLoop::End SendLoop::stopNow() {
  const auto until = Steady::now() + stopGrace;
  while (parts_.channel.pending() > 0) {
    const auto now = Steady::now();
    if (now >= until)
      break;
    take(parts_.channel.collect(atLeastZero(until - now)));
  }
  const AbandonedMessages dropped = parts_.channel.abandon();
  notSent_.append(dropped.notSent);
  counts_.waiting += int(dropped.notSent.size());
  // The rest stay in flight in the journal: the run's end records them unknown.
  for (auto it = inFlight_.cbegin(); it != inFlight_.cend(); ++it)
    if (!dropped.notSent.contains(it.key()))
      stillInFlight_.append(it.key());
  counts_.inFlight -= int(inFlight_.size());
  inFlight_.clear();
  commitAndShow({}, Show::Now);
  return End::Stopped;
}
