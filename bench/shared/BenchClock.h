#pragma once
// The clock every benchmark measures with, and a span in seconds for its rows.
#include <chrono>

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::duration span) {
  return std::chrono::duration<double>(span).count();
}
