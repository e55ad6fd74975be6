#pragma once
// The pace of a run as the dispatch page shows it: messages per second over the last few
// seconds, and the time the rest will take at that pace.
#include <chrono>
#include <deque>
#include <optional>

class RunPace {
public:
  using Clock = std::chrono::steady_clock;

  // done: the messages with an outcome so far.
  void start(Clock::time_point now, int done);
  void note(Clock::time_point now, int done);

  // Over the samples of the last span; 0 until a second of the run has passed.
  double perSecond() const;
  // For `remaining` messages at the current pace; nothing while the pace is unknown.
  std::optional<std::chrono::seconds> timeLeft(int remaining) const;

  static constexpr std::chrono::seconds span{5};

private:
  struct Sample {
    Clock::time_point at;
    int done;
  };
  std::deque<Sample> samples_;
};
