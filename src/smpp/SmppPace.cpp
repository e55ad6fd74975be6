#include "smpp/SmppPace.h"

#include <algorithm>

using namespace std::chrono;

namespace {
constexpr auto second = seconds(1);
} // namespace

SmppPace::SmppPace(int perSecond, Backoff backoff)
    : cap_(std::max(0, perSecond)), backoff_(backoff), limit_(cap_) {}

void SmppPace::forget(Clock::time_point now) {
  while (!lastSecond_.empty() && lastSecond_.front() + second <= now)
    lastSecond_.pop_front();
}

bool SmppPace::allows(Clock::time_point now) {
  return nextSlot(now) <= now;
}

SmppPace::Clock::time_point SmppPace::nextSlot(Clock::time_point now) {
  forget(now);
  Clock::time_point slot = std::max(now, pausedUntil_);
  if (limit_ > 0 && int(lastSecond_.size()) >= limit_)
    slot = std::max(slot, lastSecond_[lastSecond_.size() - size_t(limit_)] + second);
  return slot;
}

void SmppPace::sent(Clock::time_point now) {
  forget(now);
  lastSecond_.push_back(now);
}

void SmppPace::throttled(Clock::time_point now) {
  forget(now);
  // Half of what the SMSC took in the last second, or of the pace in force when less.
  const int took = std::max(1, int(lastSecond_.size()));
  limit_ = std::max(1, (limit_ > 0 ? std::min(limit_, took) : took) / 2);
  pause_ = pause_.count() == 0 ? backoff_.first : std::min(backoff_.longest, pause_ * 2);
  pausedUntil_ = now + pause_;
  calmSince_ = now;
}

void SmppPace::answered(Clock::time_point now) {
  if (now < pausedUntil_ || now - calmSince_ < backoff_.first * 4)
    return;
  // A while without complaint: the pause starts small again and the pace climbs by a quarter.
  calmSince_ = now;
  pause_ = milliseconds(0);
  if (limit_ == cap_)
    return;
  const int raised = limit_ + std::max(1, limit_ / 4);
  limit_ = cap_ > 0 ? std::min(cap_, raised) : raised;
  // With no cap of the account, the limit goes once it is far beyond what the SMSC took.
  if (cap_ == 0 && limit_ > 4 * std::max<int>(1, int(lastSecond_.size())) + 100)
    limit_ = 0;
}
