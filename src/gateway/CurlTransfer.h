#pragma once
// One exchange on an easy handle, the same whether a thread waits for it (httpPost) or many
// run side by side (HttpMulti): the handle's settings, the idle watch, the answer being read
// and what a failure means. Internal to the gateway library.
#include "gateway/CurlEasy.h"
#include "gateway/HttpExchange.h"

#include <chrono>
#include <optional>

namespace gateway {

class CurlTransfer {
public:
  using Clock = std::chrono::steady_clock;

  // Throws GatewayError when the handle cannot be made or refuses an option.
  CurlTransfer();
  CurlTransfer(const CurlTransfer &) = delete;
  CurlTransfer &operator=(const CurlTransfer &) = delete;

  CURL *handle() const { return easy_.get(); }

  // Sets the handle up for one exchange; without postBody it is a GET. The body is held until
  // finish() or release(). Throws GatewayError for a refused option.
  void prepare(const QByteArray &url, const CurlHeaderList &headers, const QByteArray *postBody,
               const HttpTimeouts &timeouts);
  // The answer of the exchange libcurl ended with rc. A failure is thrown as
  // GatewayUnreachable, GatewayNoAnswer or GatewayError.
  HttpReply finish(CURLcode rc);
  // Forgets an exchange that was abandoned before it ended.
  void release();
  // When the idle limit runs out unless a byte moves; nothing before the connection is made.
  std::optional<Clock::time_point> idleDeadline() const;

private:
  // libcurl's own low-speed check averages over several seconds and so cannot hold a short limit.
  struct IdleWatch {
    std::chrono::milliseconds limit{};
    bool connected = false;
    Clock::time_point lastMove{};
    curl_off_t received = 0;
    curl_off_t sent = 0;
    bool expired = false;
  };

  static size_t appendBody(char *data, size_t size, size_t count, void *target);
  static size_t readStatusLine(char *data, size_t size, size_t count, void *target);
  static int startWatching(void *target, char *, char *, int, int);
  static int checkIdle(void *target, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent);
  [[noreturn]] void throwFailure(CURLcode rc) const;

  CurlEasy easy_;
  HttpReply reply_;
  IdleWatch watch_;
  QByteArray body_; // what CURLOPT_POSTFIELDS points into
  HttpTimeouts timeouts_;
  char detail_[CURL_ERROR_SIZE] = {};
  // What the handle holds from the exchange before.
  QByteArray url_;
  const curl_slist *headers_ = nullptr;
  std::chrono::milliseconds connectTimeout_{-1};
};

} // namespace gateway
