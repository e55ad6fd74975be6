#include "gateway/HttpExchange.h"

#include "gateway/CurlTransfer.h"

#include <memory>

namespace gateway {

namespace {

// Each thread keeps its last transfer, and with it its connection to the gateway. It is lent
// to one exchange at a time.
thread_local std::unique_ptr<CurlTransfer> idleTransfer;

class LentTransfer {
public:
  LentTransfer() : transfer_(idleTransfer ? std::move(idleTransfer) : std::make_unique<CurlTransfer>()) {}
  ~LentTransfer() {
    if (!idleTransfer)
      idleTransfer = std::move(transfer_);
  }
  LentTransfer(const LentTransfer &) = delete;
  LentTransfer &operator=(const LentTransfer &) = delete;
  CurlTransfer *operator->() const { return transfer_.get(); }

private:
  std::unique_ptr<CurlTransfer> transfer_;
};

HttpReply exchange(const QByteArray &url, const net::CurlHeaderList &headers, const QByteArray *postBody,
                   const HttpTimeouts &timeouts) {
  LentTransfer transfer;
  transfer->prepare(url, headers, postBody, timeouts);
  return transfer->finish(curl_easy_perform(transfer->handle()));
}

} // namespace

HttpReply httpPost(const QByteArray &url, const net::CurlHeaderList &headers, const QByteArray &body,
                   const HttpTimeouts &timeouts) {
  return exchange(url, headers, &body, timeouts);
}

HttpReply httpGet(const QByteArray &url, const net::CurlHeaderList &headers, const HttpTimeouts &timeouts) {
  return exchange(url, headers, nullptr, timeouts);
}

} // namespace gateway
