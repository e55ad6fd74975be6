#pragma once
// One exchange on an easy handle, the same whether a thread waits for it (httpPost) or many
// run side by side (HttpMulti): the handle's HTTP settings, the answer being read and what a
// failure means to the gateway's callers. Internal to the gateway library.
#include "gateway/HttpExchange.h"
#include "net/CurlHandle.h"

#include <optional>

namespace gateway {

class CurlTransfer {
public:
  using Clock = net::CurlHandle::Clock;

  // Throws GatewayError when the handle cannot be made or refuses an option.
  CurlTransfer();
  CurlTransfer(const CurlTransfer &) = delete;
  CurlTransfer &operator=(const CurlTransfer &) = delete;

  CURL *handle() const { return curl_.get(); }

  // Sets the handle up for one exchange; without postBody it is a GET. The body is held until
  // finish() or release(). Throws GatewayError for a refused option.
  void prepare(const QByteArray &url, const net::CurlHeaderList &headers, const QByteArray *postBody,
               const HttpTimeouts &timeouts);
  // The answer of the exchange libcurl ended with rc. A failure is thrown as
  // GatewayUnreachable, GatewayNoAnswer or GatewayError.
  HttpReply finish(CURLcode rc);
  // Forgets an exchange that was abandoned before it ended.
  void release();
  // When the idle limit runs out unless a byte moves; nothing before the connection is made.
  std::optional<Clock::time_point> idleDeadline() const { return curl_.idleDeadline(); }

private:
  static size_t appendBody(char *data, size_t size, size_t count, void *target);
  static size_t readStatusLine(char *data, size_t size, size_t count, void *target);
  void setUp();
  void setUpExchange(const QByteArray &url, const net::CurlHeaderList &headers, const QByteArray *postBody,
                     const HttpTimeouts &timeouts);
  [[noreturn]] void throwFailure(CURLcode rc) const;

  net::CurlHandle curl_;
  HttpReply reply_;
  QByteArray body_; // what CURLOPT_POSTFIELDS points into
  // What the handle holds from the exchange before.
  QByteArray url_;
  const curl_slist *headers_ = nullptr;
};

} // namespace gateway
