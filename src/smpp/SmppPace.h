#pragma once
// How fast the session may hand submit_sm to the SMSC: the account's cap per second, and a
// slower pace for a while after the SMSC said it was throttling or its queue was full. The pace
// climbs back towards the cap (or to no limit) as the answers come without complaint.
#include <chrono>
#include <deque>

class SmppPace {
public:
  using Clock = std::chrono::steady_clock;

  struct Backoff {
    std::chrono::milliseconds first{250}; // the pause after a first complaint; four of them
                                          // without one, and the pace climbs a step
    std::chrono::milliseconds longest{8000};
  };

  // perSecond 0: no cap of the account.
  SmppPace(int perSecond, Backoff backoff);

  // Whether one more may leave now.
  bool allows(Clock::time_point now);
  // The moment the next one may leave; now or earlier when it may already.
  Clock::time_point nextSlot(Clock::time_point now);
  void sent(Clock::time_point now);
  // The SMSC asked to slow down: a pause, then half the pace it took.
  void throttled(Clock::time_point now);
  // An answer that did not complain.
  void answered(Clock::time_point now);
  // The pace in force: messages per second, 0 when none.
  int limit() const { return limit_; }

private:
  void forget(Clock::time_point now);

  int cap_;
  Backoff backoff_;
  int limit_;
  std::chrono::milliseconds pause_{0}; // the current complaint's pause, 0: none pending
  Clock::time_point pausedUntil_{};
  Clock::time_point calmSince_{};            // the last complaint, or the last step back up
  std::deque<Clock::time_point> lastSecond_; // the moments of the sends of the last second
};
