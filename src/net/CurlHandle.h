#pragma once
// One libcurl easy handle with what every transfer of the program shares: the allowed
// protocols, no signals (several threads transfer at once), libcurl's detailed error text, the
// connect limit and an idle watch of our own. libcurl's low-speed check averages over several
// seconds and so cannot hold a short limit; the watch ends a transfer once nothing moved for
// the idle limit. The handle's open connection stays with it between transfers.
#include "net/Timeouts.h"
#include "net/TransferFailure.h"

#include <curl/curl.h>

#include <chrono>
#include <optional>

namespace net {

class CurlHandle {
public:
  using Clock = std::chrono::steady_clock;

  // When the idle limit starts to count in each transfer.
  enum class IdleFrom {
    Start,      // at once: a server that accepts the connection and never speaks is caught
    Connection, // once the connection is ready for the request; the connect limit covers the rest
  };

  // protocols: libcurl's list of the allowed ones ("http,https"). Throws NetError when libcurl
  // cannot start, make the handle or take an option.
  CurlHandle(const char *protocols, IdleFrom idleFrom);
  ~CurlHandle();
  CurlHandle(const CurlHandle &) = delete;
  CurlHandle &operator=(const CurlHandle &) = delete;

  CURL *get() const { return handle_; }

  // Throws NetError when libcurl refuses the value.
  template <typename Value> void set(CURLoption option, Value value) {
    const CURLcode rc = curl_easy_setopt(handle_, option, value);
    if (rc != CURLE_OK)
      throwRefused(rc);
  }

  // The limits of the transfers from now on. Throws NetError.
  void setTimeouts(const Timeouts &timeouts);
  const Timeouts &timeouts() const { return timeouts_; }

  // Before each transfer: forgets the last one's error text and starts the watch afresh.
  void begin();
  // For what libcurl does not count as moved data (a mail server's answer lines).
  void moved();
  // When the idle limit runs out unless a byte moves; nothing while the watch is not counting.
  std::optional<Clock::time_point> idleDeadline() const;
  // What the transfer that ended with rc means.
  TransferFailure failure(CURLcode rc) const;

private:
  struct IdleWatch {
    std::chrono::milliseconds limit{};
    bool connected = false; // the connection was ready for the request
    bool counting = false;
    Clock::time_point lastMove{};
    curl_off_t received = 0;
    curl_off_t sent = 0;
    bool expired = false;
  };

  [[noreturn]] static void throwRefused(CURLcode rc);
  static int onConnected(void *target, char *, char *, int, int);
  static int onProgress(void *target, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent);

  CURL *handle_ = nullptr;
  IdleFrom idleFrom_;
  Timeouts timeouts_;
  bool connectLimitSet_ = false;
  IdleWatch watch_;
  char detail_[CURL_ERROR_SIZE] = {};
};

} // namespace net
