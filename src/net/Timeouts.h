#pragma once
#include <chrono>

namespace net {

// Without limits a server that accepts the connection and never answers would hold the caller
// for ever; each limit ends the transfer as an ordinary failure.
struct Timeouts {
  // Until the connection is ready for the first request (for a mail server: the greeting and
  // the login included).
  std::chrono::milliseconds connect{30000};
  // Longest wait without a byte moving.
  std::chrono::milliseconds idle{60000};

  bool operator==(const Timeouts &) const = default;
};

} // namespace net
