#pragma once
// "At most N messages per second", kept over any one-second window, as gateways' contracts
// count it. The program cannot see when the gateway gets a request, only when it was handed
// over and when the answer came, so a message holds one of the N slots from the moment it is
// handed over until a second (and a little to spare) after its answer: two messages that
// share a slot reach the gateway more than a second apart, however the wire delays them.
#include <chrono>
#include <deque>

class RateCap {
public:
  using Clock = std::chrono::steady_clock;

  // perSecond 0: no cap.
  explicit RateCap(int perSecond) : perSecond_(perSecond) {}

  bool capped() const { return perSecond_ > 0; }
  // How many messages may be handed over at now (a large number without a cap).
  int allowance(Clock::time_point now);
  // When a slot held after an answer frees; Clock::time_point::max() when every slot is held
  // by a message still in the air.
  Clock::time_point nextSlot() const;
  void sent(int count = 1);
  // The outcomes of count messages came at `at` (or they were dropped then).
  void answered(Clock::time_point at, int count = 1);

  // How long a slot stays held after the answer.
  static constexpr std::chrono::milliseconds window{1020};

private:
  void forget(Clock::time_point now);

  int perSecond_;
  int inAir_ = 0;
  std::deque<Clock::time_point> recent_; // answers of the last window
};
