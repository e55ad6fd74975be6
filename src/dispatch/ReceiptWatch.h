#pragma once
// After a run over SMPP has had its last answer, the SMSC still has receipts to push: the
// watch keeps the run's bound session and records the recipients they settle (SEND 3, or
// undelivered in the journal), so no refresh is needed for them. Its own thread, owned and
// joined here.
//
// A watch ends when every part awaited has its receipt, after its time limit, on a database
// error (the rest are left for the refresh), or at stop(): a new run or the refresh needs the
// account, or the program closes. Ending unbinds the session.
#include "dispatch/DispatchChannel.h"
#include "smpp/ReceiptMatcher.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class Attachment;

class ReceiptWatch {
public:
  // The longest a watch waits for the receipts of one run.
  static constexpr std::chrono::milliseconds defaultLimit = std::chrono::hours(1);

  ReceiptWatch() = default;
  ~ReceiptWatch(); // stop()
  ReceiptWatch(const ReceiptWatch &) = delete;
  ReceiptWatch &operator=(const ReceiptWatch &) = delete;

  // How long the next watches last at most.
  void setLimit(std::chrono::milliseconds limit);
  // Called on the watch's thread each time recipients it settled are committed (the window
  // shows the rows anew); set before the first watch.
  void setOnSettled(std::function<void()> onSettled);

  // Ends the watch going on, if any, and watches run's awaited receipts on channel, which is
  // open and bound. Recorded on db, on a transaction of the watch's own.
  void watch(Attachment &db, std::unique_ptr<DispatchChannel> channel, qint32 run,
             smpp::ReceiptMatcher awaited);
  // Ends the watch at once and waits for its thread; nothing when none goes.
  void stop();

  // Whether a watch goes on.
  bool watching() const;
  // Waits until no watch goes on, at most timeout; true when none does.
  bool waitEnded(std::chrono::milliseconds timeout) const;

private:
  // stop() without its lock.
  void end();
  void loop(std::stop_token stop, Attachment &db, DispatchChannel &channel, qint32 run,
            smpp::ReceiptMatcher awaited, std::chrono::milliseconds limit,
            const std::function<void()> &onSettled);

  std::mutex control_; // one watch() or stop() at a time
  mutable std::mutex mutex_;
  mutable std::condition_variable ended_;
  bool watching_ = false;
  std::chrono::milliseconds limit_ = defaultLimit;
  std::function<void()> onSettled_;
  std::unique_ptr<DispatchChannel> channel_; // kept until the thread is joined
  std::jthread thread_;
};
