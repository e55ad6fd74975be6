#include "dispatch/ReceiptWatch.h"

#include "dispatch/JournalReceipts.h"
#include "dispatch/SmppReceipts.h"
#include "dispatch/journal/RunRecorder.h"

#include <QDateTime>

namespace {
// Receipts no recipient of the watched run awaits, kept for the journal at most.
constexpr qsizetype kUnplacedKept = 10000;
} // namespace

ReceiptWatch::~ReceiptWatch() {
  stop();
}

void ReceiptWatch::setLimit(std::chrono::milliseconds limit) {
  std::lock_guard lock(mutex_);
  limit_ = limit;
}

void ReceiptWatch::setOnSettled(std::function<void()> onSettled) {
  std::lock_guard lock(mutex_);
  onSettled_ = std::move(onSettled);
}

void ReceiptWatch::watch(Attachment &db, std::unique_ptr<DispatchChannel> channel, qint32 run,
                         smpp::ReceiptMatcher awaited) {
  std::lock_guard control(control_);
  end();
  std::lock_guard lock(mutex_);
  channel_ = std::move(channel);
  watching_ = true;
  thread_ = std::jthread([this, &db, &channel = *channel_, run, awaited = std::move(awaited), limit = limit_,
                          onSettled = onSettled_](std::stop_token stop) mutable {
    loop(stop, db, channel, run, std::move(awaited), limit, onSettled);
  });
}

void ReceiptWatch::stop() {
  std::lock_guard control(control_);
  end();
}

void ReceiptWatch::end() {
  std::jthread thread;
  {
    std::lock_guard lock(mutex_);
    thread = std::move(thread_);
  }
  if (thread.joinable()) {
    thread.request_stop();
    thread.join(); // the loop takes mutex_ as it ends
  }
  std::unique_ptr<DispatchChannel> channel;
  {
    std::lock_guard lock(mutex_);
    channel = std::move(channel_);
  }
  if (channel)
    channel->close();
}

bool ReceiptWatch::watching() const {
  std::lock_guard lock(mutex_);
  return watching_;
}

bool ReceiptWatch::waitEnded(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return ended_.wait_for(lock, timeout, [this] { return !watching_; });
}

void ReceiptWatch::loop(std::stop_token stop, Attachment &db, DispatchChannel &channel, qint32 run,
                        smpp::ReceiptMatcher awaited, std::chrono::milliseconds limit,
                        const std::function<void()> &onSettled) {
  // A stop wakes the wait on the SMSC at once.
  const std::stop_callback wake(stop, [&channel] { channel.interrupt(); });
  const auto until = std::chrono::steady_clock::now() + limit;
  QList<DeliveryReceipt> unplaced;
  try {
    RunRecorder recorder(db, DispatchChannel::Kind::Smpp, run);
    while (!stop.stop_requested() && !awaited.empty()) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= until)
        break;
      // Nothing is in flight: the wait only lets the session read what the SMSC pushes.
      channel.collect(std::min(std::chrono::ceil<std::chrono::milliseconds>(until - now),
                               std::chrono::milliseconds(1000)));
      bool settled = false;
      for (const DeliveryReceipt &receipt : channel.takeReceipts())
        if (smpp_receipts::settle(awaited, receipt, recorder, QDateTime::currentDateTime()))
          settled = true;
        else if (receipt.outcome != DeliveryReceipt::Outcome::Pending && unplaced.size() < kUnplacedKept)
          unplaced.append(receipt);
      if (settled) {
        recorder.commit();
        if (onSettled)
          onSettled();
      }
      if (channel.lost())
        break; // the SMSC keeps the rest for the refresh
    }
    // Receipts of earlier runs' messages that came on this session.
    JournalReceipts::settleLeftovers(db, unplaced);
    if (!unplaced.isEmpty() && onSettled)
      onSettled();
  } catch (...) {
    // The rows keep "sent": the refresh collects their receipts later.
  }
  try {
    channel.close(); // unbinds: the SMSC keeps what comes later for the refresh
  } catch (...) {
  }
  std::lock_guard lock(mutex_);
  watching_ = false;
  ended_.notify_all();
}
