#include "net/CurlHandle.h"

#include "net/CurlGlobal.h"
#include "net/NetError.h"

namespace net {

CurlHandle::CurlHandle(const char *protocols, IdleFrom idleFrom) : idleFrom_(idleFrom) {
  ensureCurlInitialised();
  handle_ = curl_easy_init();
  if (!handle_)
    throw NetError(QStringLiteral("The network library could not create a connection handle"));
  try {
    set(CURLOPT_PROTOCOLS_STR, protocols);
    set(CURLOPT_NOSIGNAL, 1L); // called from several threads
    set(CURLOPT_ERRORBUFFER, detail_);
    set(CURLOPT_PREREQFUNCTION, onConnected);
    set(CURLOPT_PREREQDATA, &watch_);
    set(CURLOPT_XFERINFOFUNCTION, onProgress);
    set(CURLOPT_XFERINFODATA, &watch_);
    set(CURLOPT_NOPROGRESS, 0L);
  } catch (...) {
    curl_easy_cleanup(handle_); // no destructor runs for a constructor that throws
    throw;
  }
}

CurlHandle::~CurlHandle() {
  curl_easy_cleanup(handle_);
}

void CurlHandle::throwRefused(CURLcode rc) {
  throw NetError(QStringLiteral("The network library refused an option: %1")
                     .arg(QString::fromUtf8(curl_easy_strerror(rc))));
}

void CurlHandle::setTimeouts(const Timeouts &timeouts) {
  // Set only when it changes: consecutive transfers of a handle usually share their limits.
  if (!connectLimitSet_ || timeouts.connect != timeouts_.connect) {
    connectLimitSet_ = false; // a refused value must not count as set
    set(CURLOPT_CONNECTTIMEOUT_MS, long(timeouts.connect.count()));
    connectLimitSet_ = true;
  }
  timeouts_ = timeouts;
}

void CurlHandle::begin() {
  detail_[0] = '\0';
  watch_ = IdleWatch{timeouts_.idle};
  if (idleFrom_ == IdleFrom::Start) {
    watch_.counting = true;
    watch_.lastMove = Clock::now();
  }
}

void CurlHandle::moved() {
  watch_.lastMove = Clock::now();
}

// Called when the connection is ready, just before the request goes out.
int CurlHandle::onConnected(void *target, char *, char *, int, int) {
  auto *watch = static_cast<IdleWatch *>(target);
  watch->connected = true;
  if (!watch->counting) {
    watch->counting = true;
    watch->lastMove = Clock::now();
  }
  return CURL_PREREQFUNC_OK;
}

// libcurl calls this at least once a second while a transfer runs, also while it waits.
int CurlHandle::onProgress(void *target, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  auto *watch = static_cast<IdleWatch *>(target);
  if (!watch->counting)
    return 0;
  const auto now = Clock::now();
  if (received != watch->received || sent != watch->sent) {
    watch->received = received;
    watch->sent = sent;
    watch->lastMove = now;
    return 0;
  }
  watch->expired = now - watch->lastMove > watch->limit;
  return watch->expired ? 1 : 0;
}

std::optional<CurlHandle::Clock::time_point> CurlHandle::idleDeadline() const {
  if (!watch_.counting)
    return std::nullopt;
  return watch_.lastMove + watch_.limit;
}

// The one place a libcurl result gets its meaning.
TransferFailure CurlHandle::failure(CURLcode rc) const {
  TransferFailure failure;
  failure.connected = watch_.connected;
  failure.detail = detail_[0] ? QString::fromUtf8(detail_) : QString::fromUtf8(curl_easy_strerror(rc));
  using Kind = TransferFailure::Kind;
  switch (rc) {
  case CURLE_COULDNT_RESOLVE_HOST:
  case CURLE_COULDNT_RESOLVE_PROXY:
  case CURLE_COULDNT_CONNECT:
    failure.kind = Kind::Unreachable;
    break;
  case CURLE_OPERATION_TIMEDOUT:
    failure.kind = watch_.connected ? Kind::TimedOut : Kind::ConnectTimeout;
    break;
  case CURLE_ABORTED_BY_CALLBACK:
    failure.kind = watch_.expired ? Kind::Idle : Kind::Dropped;
    break;
  case CURLE_SEND_ERROR:
  case CURLE_RECV_ERROR:
  case CURLE_GOT_NOTHING:
  case CURLE_PARTIAL_FILE:
    failure.kind = Kind::Dropped;
    break;
  case CURLE_LOGIN_DENIED:
    failure.kind = Kind::LoginDenied;
    break;
  default:
    failure.kind = Kind::Other;
  }
  return failure;
}

} // namespace net
