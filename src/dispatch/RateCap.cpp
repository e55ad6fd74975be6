/*
 * Slots held are messages handed over but unanswered (inAir_) plus answer times still inside
 * window (recent_); allowance() subtracts both from perSecond_.
 */
#include "dispatch/RateCap.h"

#include <limits>

int RateCap::allowance(Clock::time_point now) {
  if (!capped())
    return std::numeric_limits<int>::max();
  forget(now);
  // For example, with a cap of 5, two messages in the air and one answer inside the window, 2 more
  // may go.
  return perSecond_ - inAir_ - int(recent_.size());
}

RateCap::Clock::time_point RateCap::nextSlot() const {
  return recent_.empty() ? Clock::time_point::max() : recent_.front() + window;
}

void RateCap::sent(int count) {
  if (capped())
    inAir_ += count;
}

void RateCap::answered(Clock::time_point at, int count) {
  if (!capped())
    return;
  inAir_ -= count;
  for (int i = 0; i < count; ++i)
    recent_.push_back(at);
  // Only the newest perSecond_ answer times are kept: with a cap of 3 and a fourth answer, the
  // oldest is dropped.
  while (int(recent_.size()) > perSecond_)
    recent_.pop_front();
}

void RateCap::forget(Clock::time_point now) {
  while (!recent_.empty() && now - recent_.front() >= window)
    recent_.pop_front();
}
