#pragma once
// "At most N messages per second", kept over any one-second window, as gateways' contracts
// count it: the moments of the last N messages are kept, and a message may leave only when
// the oldest of them is more than a second (and a little to spare for the wire) ago.
#include <chrono>
#include <deque>

class RateCap {
public:
  using Clock = std::chrono::steady_clock;

  // perSecond 0: no cap.
  explicit RateCap(int perSecond) : perSecond_(perSecond) {}

  bool capped() const { return perSecond_ > 0; }
  // How many messages may leave at now (a large number without a cap).
  int allowance(Clock::time_point now);
  // When the next message may leave, once none may now.
  Clock::time_point nextSlot() const;
  void sent(Clock::time_point now, int count = 1);

  // The window a message keeps its place in: a second, and a few milliseconds more so that
  // requests that leave a second apart cannot reach the gateway a hair closer.
  static constexpr std::chrono::milliseconds window{1020};

private:
  void forget(Clock::time_point now);

  int perSecond_;
  std::deque<Clock::time_point> recent_;
};
