#pragma once
// Many HTTP POSTs in the air at once, driven from one thread on libcurl's multi interface.
// Each transfer behaves as httpPost would (HTTP/1.1, the same limits, the same failures);
// connections stay open and are reused by later transfers, one request at a time on each.
#include "gateway/HttpExchange.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <unordered_map>
#include <vector>

namespace net {
class CurlHeaderList;
}

namespace gateway {

class CurlTransfer;

struct HttpResult {
  quint64 tag;
  HttpReply reply;            // empty when failure is set
  std::exception_ptr failure; // what httpPost would have thrown: a GatewayError or one of its kinds
};

// Apart from wake(), every member is called from the one thread that owns the object.
class HttpMulti {
public:
  // Throws GatewayError when the HTTP library cannot make or set up the transfer set.
  HttpMulti();
  // Drops whatever is still in flight.
  ~HttpMulti();
  HttpMulti(const HttpMulti &) = delete;
  HttpMulti &operator=(const HttpMulti &) = delete;

  // Starts a POST, as httpPost takes it; the header list must outlive the transfer. Tags are
  // the caller's and come back with the result. Throws GatewayError when the transfer cannot
  // be set up (a refused option, no memory); nothing is then in flight under the tag.
  void post(quint64 tag, const QByteArray &url, const net::CurlHeaderList &headers, QByteArray body,
            const HttpTimeouts &timeouts);
  // Moves the transfers on for at most `wait` and returns those that ended, in the order they
  // ended: at once when one has, when wake() was called, or when the wait runs out (with
  // nothing). Throws GatewayError only when the HTTP library itself fails and nothing ended;
  // the transfers are then still in flight.
  std::vector<HttpResult> collect(std::chrono::milliseconds wait);
  // Any thread: the collect() going on, or else the next one, returns at once.
  void wake();
  // Drops every transfer not yet collected and returns their tags, in the order they were
  // posted. Whether the gateway got those requests is unknown.
  std::vector<quint64> abortAll();
  int inFlight() const { return int(flights_.size()); }

private:
  struct MultiCleanup {
    void operator()(void *multi) const;
  };
  struct Flight {
    quint64 tag;
    quint64 serial; // order of posting
    std::unique_ptr<CurlTransfer> transfer;
  };

  std::unique_ptr<CurlTransfer> takeTransfer();
  void keepTransfer(std::unique_ptr<CurlTransfer> transfer);
  void takeFinished(std::vector<HttpResult> &finished);
  std::chrono::steady_clock::time_point nextIdleCheck(std::chrono::steady_clock::time_point until) const;

  std::unique_ptr<void, MultiCleanup> multi_;        // declared first: goes last
  std::unordered_map<const void *, Flight> flights_; // by easy handle
  std::vector<std::unique_ptr<CurlTransfer>> spare_; // ended transfers, ready for the next post
  quint64 nextSerial_ = 0;
  std::atomic<bool> woken_{false};
};

} // namespace gateway
