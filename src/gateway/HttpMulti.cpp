#include "gateway/HttpMulti.h"

#include "gateway/CurlTransfer.h"
#include "gateway/GatewayError.h"
#include "net/CurlGlobal.h"
#include "net/NetError.h"

#include <algorithm>
#include <climits>

namespace gateway {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Room for the dispatch engine's 256 parallel calls, each keeping its connection open.
constexpr long keptConnections = 320;
// Spare transfers kept for later posts; beyond the most ever in flight none is needed.
constexpr size_t keptSpares = 256;
// A transfer past its idle limit is looked at again this soon at the latest: libcurl may not
// call the watch at once, and waking sooner would only spin.
constexpr milliseconds idleRecheck{10};
constexpr std::chrono::hours longestWait{24 * 365};

QString libraryFailure(CURLMcode rc) {
  return QStringLiteral("The HTTP library failed: %1").arg(QString::fromUtf8(curl_multi_strerror(rc)));
}

template <typename Value> void setMultiOption(CURLM *multi, CURLMoption option, Value value) {
  const CURLMcode rc = curl_multi_setopt(multi, option, value);
  if (rc != CURLM_OK)
    throw GatewayError(QStringLiteral("The HTTP library refused an option: %1")
                           .arg(QString::fromUtf8(curl_multi_strerror(rc))));
}

} // namespace

void HttpMulti::MultiCleanup::operator()(void *multi) const {
  curl_multi_cleanup(multi);
}

HttpMulti::HttpMulti() {
  try {
    net::ensureCurlInitialised();
  } catch (const NetError &e) {
    throw GatewayError(e.text());
  }
  multi_.reset(curl_multi_init());
  if (!multi_)
    throw GatewayError(QStringLiteral("The HTTP library could not create a transfer set"));
  setMultiOption(multi_.get(), CURLMOPT_MAXCONNECTS, keptConnections);
  // One request at a time on a connection: the gateway speaks HTTP/1.1 only.
  setMultiOption(multi_.get(), CURLMOPT_PIPELINING, long(CURLPIPE_NOTHING));
  spare_.reserve(keptSpares); // keepTransfer then never allocates
}

HttpMulti::~HttpMulti() {
  for (const auto &[handle, flight] : flights_)
    curl_multi_remove_handle(multi_.get(), flight.transfer->handle());
}

std::unique_ptr<CurlTransfer> HttpMulti::takeTransfer() {
  if (spare_.empty())
    return std::make_unique<CurlTransfer>();
  std::unique_ptr<CurlTransfer> transfer = std::move(spare_.back());
  spare_.pop_back();
  return transfer;
}

void HttpMulti::keepTransfer(std::unique_ptr<CurlTransfer> transfer) {
  if (spare_.size() < keptSpares)
    spare_.push_back(std::move(transfer));
}

void HttpMulti::post(quint64 tag, const QByteArray &url, const net::CurlHeaderList &headers, QByteArray body,
                     const HttpTimeouts &timeouts) {
  std::unique_ptr<CurlTransfer> transfer = takeTransfer();
  transfer->prepare(url, headers, &body, timeouts); // a refused option drops the transfer
  CURL *handle = transfer->handle();
  const auto placed = flights_.emplace(handle, Flight{tag, nextSerial_++, std::move(transfer)}).first;
  const CURLMcode rc = curl_multi_add_handle(multi_.get(), handle);
  if (rc != CURLM_OK) {
    flights_.erase(placed);
    throw GatewayError(libraryFailure(rc));
  }
}

std::vector<HttpResult> HttpMulti::collect(milliseconds wait) {
  // Beyond this a wait is as good as endless, and the clock's arithmetic stays in range.
  const Clock::time_point deadline =
      Clock::now() + std::clamp(wait, milliseconds(0), milliseconds(longestWait));
  std::vector<HttpResult> finished;
  finished.reserve(flights_.size()); // a transfer taken out of flight always finds its place
  for (;;) {
    int running = 0;
    const CURLMcode performed = curl_multi_perform(multi_.get(), &running);
    takeFinished(finished);
    if (performed != CURLM_OK && finished.empty())
      throw GatewayError(libraryFailure(performed));
    const bool woken = woken_.exchange(false);
    if (!finished.empty() || woken)
      return finished;
    const Clock::time_point now = Clock::now();
    if (now >= deadline)
      return finished;
    // libcurl wakes itself for its own timers (the connect limit); the idle limit is ours.
    const Clock::time_point until = nextIdleCheck(deadline);
    const auto timeout = std::chrono::ceil<milliseconds>(std::max(until - now, Clock::duration{}));
    const CURLMcode polled =
        curl_multi_poll(multi_.get(), nullptr, 0, int(std::min<qint64>(timeout.count(), INT_MAX)), nullptr);
    if (polled != CURLM_OK)
      throw GatewayError(libraryFailure(polled));
  }
}

Clock::time_point HttpMulti::nextIdleCheck(Clock::time_point until) const {
  const Clock::time_point soonest = Clock::now() + idleRecheck;
  for (const auto &[handle, flight] : flights_) {
    if (const auto idleEnd = flight.transfer->idleDeadline())
      // The watch ends a transfer only once the limit is passed, not when it is reached.
      until = std::min(until, std::max(*idleEnd + milliseconds(1), soonest));
  }
  return until;
}

void HttpMulti::takeFinished(std::vector<HttpResult> &finished) {
  int queued = 0;
  while (CURLMsg *message = curl_multi_info_read(multi_.get(), &queued)) {
    if (message->msg != CURLMSG_DONE)
      continue;
    // The message goes with the handle's removal; read it first.
    CURL *handle = message->easy_handle;
    const CURLcode rc = message->data.result;
    const auto found = flights_.find(handle);
    if (found == flights_.end())
      continue;
    curl_multi_remove_handle(multi_.get(), handle);
    Flight flight = std::move(found->second);
    flights_.erase(found);
    HttpResult result{flight.tag, {}, {}};
    try {
      result.reply = flight.transfer->finish(rc);
    } catch (...) {
      result.failure = std::current_exception();
    }
    keepTransfer(std::move(flight.transfer));
    finished.push_back(std::move(result));
  }
}

void HttpMulti::wake() {
  woken_.store(true);
  curl_multi_wakeup(multi_.get());
}

std::vector<quint64> HttpMulti::abortAll() {
  std::vector<const Flight *> posted;
  posted.reserve(flights_.size());
  for (const auto &[handle, flight] : flights_)
    posted.push_back(&flight);
  std::sort(posted.begin(), posted.end(),
            [](const Flight *a, const Flight *b) { return a->serial < b->serial; });
  std::vector<quint64> tags;
  tags.reserve(posted.size());
  for (const Flight *flight : posted)
    tags.push_back(flight->tag);
  for (auto &[handle, flight] : flights_) {
    curl_multi_remove_handle(multi_.get(), flight.transfer->handle()); // closes its connection
    flight.transfer->release();
    keepTransfer(std::move(flight.transfer));
  }
  flights_.clear();
  return tags;
}

} // namespace gateway
