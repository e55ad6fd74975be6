#include "gateway/CurlTransfer.h"

#include "gateway/GatewayError.h"

#include <cstring>

namespace gateway {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QString seconds(std::chrono::milliseconds span) {
  return QString::number(double(span.count()) / 1000.0);
}

template <typename Value> void setOption(CURL *curl, CURLoption option, Value value) {
  const CURLcode rc = curl_easy_setopt(curl, option, value);
  if (rc != CURLE_OK)
    throw GatewayError(QStringLiteral("The HTTP library refused an option: %1")
                           .arg(QString::fromUtf8(curl_easy_strerror(rc))));
}

} // namespace

size_t CurlTransfer::appendBody(char *data, size_t size, size_t count, void *target) {
  static_cast<HttpReply *>(target)->body.append(data, qsizetype(size * count));
  return size * count;
}

// Keeps the reason phrase of the last status line ("HTTP/1.1 404 Not Found").
size_t CurlTransfer::readStatusLine(char *data, size_t size, size_t count, void *target) {
  const size_t length = size * count;
  if (length > 5 && std::memcmp(data, "HTTP/", 5) == 0) {
    const char *end = data + length;
    while (end > data && isBlank(end[-1]))
      --end;
    const char *code = static_cast<const char *>(std::memchr(data, ' ', size_t(end - data)));
    const char *reason =
        code ? static_cast<const char *>(std::memchr(code + 1, ' ', size_t(end - code - 1))) : nullptr;
    QByteArray &kept = static_cast<HttpReply *>(target)->reason;
    if (reason)
      kept = QByteArray(reason + 1, end - reason - 1);
    else
      kept.clear();
  }
  return length;
}

// Called when the connection is ready, just before the request goes out.
int CurlTransfer::startWatching(void *target, char *, char *, int, int) {
  auto *watch = static_cast<IdleWatch *>(target);
  watch->connected = true;
  watch->lastMove = Clock::now();
  return CURL_PREREQFUNC_OK;
}

int CurlTransfer::checkIdle(void *target, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  auto *watch = static_cast<IdleWatch *>(target);
  if (!watch->connected)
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

// The options every exchange shares are set once; an exchange sets only what differs from the
// one before, so consecutive exchanges cost little more than the traffic and reuse the open
// connection to the gateway.
CurlTransfer::CurlTransfer() {
  CURL *curl = easy_.get();
  setOption(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  setOption(curl, CURLOPT_NOSIGNAL, 1L); // called from several threads
  // HTTP/1.1 keeps the status line's reason phrase and the exact header set on the wire.
  setOption(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
  setOption(curl, CURLOPT_PREREQFUNCTION, startWatching);
  setOption(curl, CURLOPT_PREREQDATA, &watch_);
  setOption(curl, CURLOPT_XFERINFOFUNCTION, checkIdle);
  setOption(curl, CURLOPT_XFERINFODATA, &watch_);
  setOption(curl, CURLOPT_NOPROGRESS, 0L);
  setOption(curl, CURLOPT_ERRORBUFFER, detail_);
  setOption(curl, CURLOPT_WRITEFUNCTION, appendBody);
  setOption(curl, CURLOPT_WRITEDATA, &reply_);
  setOption(curl, CURLOPT_HEADERFUNCTION, readStatusLine);
  setOption(curl, CURLOPT_HEADERDATA, &reply_);
}

void CurlTransfer::prepare(const QByteArray &url, const CurlHeaderList &headers, const QByteArray *postBody,
                           const HttpTimeouts &timeouts) {
  CURL *curl = easy_.get();
  if (url != url_) {
    url_.clear(); // a refused address must not count as set
    setOption(curl, CURLOPT_URL, url.constData());
    url_ = url;
  }
  if (headers.get() != headers_) {
    setOption(curl, CURLOPT_HTTPHEADER, headers.get());
    headers_ = headers.get();
  }
  if (timeouts.connect != connectTimeout_) {
    setOption(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts.connect.count()));
    connectTimeout_ = timeouts.connect;
  }
  if (postBody) {
    body_ = *postBody; // shared, not copied: the bytes stay put while body_ holds them
    setOption(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body_.size()));
    setOption(curl, CURLOPT_POSTFIELDS, body_.constData());
  } else {
    setOption(curl, CURLOPT_HTTPGET, 1L);
  }
  timeouts_ = timeouts;
  watch_ = IdleWatch{timeouts.idle};
  reply_ = HttpReply();
  detail_[0] = '\0';
}

void CurlTransfer::release() {
  // Nothing may keep pointing at a body that is about to go.
  curl_easy_setopt(easy_.get(), CURLOPT_POSTFIELDS, static_cast<const char *>(nullptr));
  body_ = QByteArray();
}

HttpReply CurlTransfer::finish(CURLcode rc) {
  release();
  if (rc != CURLE_OK)
    throwFailure(rc);
  CURL *curl = easy_.get();
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  reply_.status = int(status);
  const char *contentType = nullptr;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType);
  if (contentType)
    reply_.contentType = QByteArray(contentType);
  return std::move(reply_);
}

std::optional<CurlTransfer::Clock::time_point> CurlTransfer::idleDeadline() const {
  if (!watch_.connected)
    return std::nullopt;
  return watch_.lastMove + watch_.limit;
}

// The one place a libcurl result becomes one of the three kinds of gateway failure.
void CurlTransfer::throwFailure(CURLcode rc) const {
  const QString where = QString::fromUtf8(url_);
  QString text;
  if (rc == CURLE_ABORTED_BY_CALLBACK && watch_.expired)
    text = QStringLiteral("The gateway sent nothing for %1 s; the call was abandoned - '%2'")
               .arg(seconds(timeouts_.idle), where);
  else if (rc == CURLE_OPERATION_TIMEDOUT && !watch_.connected)
    text = QStringLiteral("No connection to the gateway within %1 s - '%2'")
               .arg(seconds(timeouts_.connect), where);
  else
    text = QStringLiteral("%1 - '%2'").arg(
        detail_[0] ? QString::fromUtf8(detail_) : QString::fromUtf8(curl_easy_strerror(rc)), where);
  switch (rc) {
  case CURLE_COULDNT_RESOLVE_HOST:
  case CURLE_COULDNT_RESOLVE_PROXY:
  case CURLE_COULDNT_CONNECT:
    throw GatewayUnreachable(text);
  case CURLE_OPERATION_TIMEDOUT:
  case CURLE_ABORTED_BY_CALLBACK:
  case CURLE_SEND_ERROR:
  case CURLE_RECV_ERROR:
  case CURLE_GOT_NOTHING:
  case CURLE_PARTIAL_FILE:
    if (!watch_.connected)
      throw GatewayUnreachable(text);
    throw GatewayNoAnswer(text);
  default:
    throw GatewayError(text);
  }
}

} // namespace gateway
