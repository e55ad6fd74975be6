#include "dispatch/RunPace.h"

#include <cmath>

void RunPace::start(Clock::time_point now, int done) {
  samples_.clear();
  samples_.push_back({now, done});
}

void RunPace::note(Clock::time_point now, int done) {
  samples_.push_back({now, done});
  // The oldest sample kept is the last one at least a span old, so the pace covers a span.
  while (samples_.size() > 2 && now - samples_[1].at >= span)
    samples_.pop_front();
}

double RunPace::perSecond() const {
  if (samples_.size() < 2)
    return 0;
  const Sample &first = samples_.front();
  const Sample &last = samples_.back();
  const double seconds = std::chrono::duration<double>(last.at - first.at).count();
  if (seconds < 1.0)
    return 0;
  return (last.done - first.done) / seconds;
}

std::optional<std::chrono::seconds> RunPace::timeLeft(int remaining) const {
  const double pace = perSecond();
  if (pace <= 0)
    return std::nullopt;
  return std::chrono::seconds(static_cast<long long>(std::ceil(remaining / pace)));
}
