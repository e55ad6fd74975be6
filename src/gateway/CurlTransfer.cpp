#include "gateway/CurlTransfer.h"

#include "gateway/GatewayError.h"
#include "net/CurlHeaderList.h"
#include "net/NetError.h"

#include <cstring>

namespace gateway {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QString seconds(std::chrono::milliseconds span) {
  return QString::number(double(span.count()) / 1000.0);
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

// libcurl's own failures reach the gateway's callers as gateway failures, with its text.
CurlTransfer::CurlTransfer() try : curl_("http,https", net::CurlHandle::IdleFrom::Connection) {
  setUp();
} catch (const NetError &e) {
  throw GatewayError(e.text());
}

// The options every exchange shares are set once; an exchange sets only what differs from the
// one before, so consecutive exchanges cost little more than the traffic and reuse the open
// connection to the gateway.
void CurlTransfer::setUp() {
  // HTTP/1.1 keeps the status line's reason phrase and the exact header set on the wire.
  curl_.set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
  curl_.set(CURLOPT_WRITEFUNCTION, appendBody);
  curl_.set(CURLOPT_WRITEDATA, &reply_);
  curl_.set(CURLOPT_HEADERFUNCTION, readStatusLine);
  curl_.set(CURLOPT_HEADERDATA, &reply_);
}

void CurlTransfer::prepare(const QByteArray &url, const net::CurlHeaderList &headers,
                           const QByteArray *postBody, const HttpTimeouts &timeouts) {
  try {
    setUpExchange(url, headers, postBody, timeouts);
  } catch (const NetError &e) {
    throw GatewayError(e.text());
  }
}

void CurlTransfer::setUpExchange(const QByteArray &url, const net::CurlHeaderList &headers,
                                 const QByteArray *postBody, const HttpTimeouts &timeouts) {
  if (url != url_) {
    url_.clear(); // a refused address must not count as set
    curl_.set(CURLOPT_URL, url.constData());
    url_ = url;
  }
  if (headers.get() != headers_) {
    curl_.set(CURLOPT_HTTPHEADER, headers.get());
    headers_ = headers.get();
  }
  curl_.setTimeouts(timeouts);
  if (postBody) {
    body_ = *postBody; // shared, not copied: the bytes stay put while body_ holds them
    curl_.set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body_.size()));
    curl_.set(CURLOPT_POSTFIELDS, body_.constData());
  } else {
    curl_.set(CURLOPT_HTTPGET, 1L);
  }
  reply_ = HttpReply();
  curl_.begin();
}

void CurlTransfer::release() {
  // Nothing may keep pointing at a body that is about to go.
  curl_easy_setopt(curl_.get(), CURLOPT_POSTFIELDS, static_cast<const char *>(nullptr));
  body_ = QByteArray();
}

HttpReply CurlTransfer::finish(CURLcode rc) {
  release();
  if (rc != CURLE_OK)
    throwFailure(rc);
  CURL *curl = curl_.get();
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  reply_.status = int(status);
  const char *contentType = nullptr;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType);
  if (contentType)
    reply_.contentType = QByteArray(contentType);
  return std::move(reply_);
}

// A failed transfer becomes one of the three kinds of gateway failure: the request never left,
// it may have reached the gateway without an answer, or anything else.
void CurlTransfer::throwFailure(CURLcode rc) const {
  const net::TransferFailure failure = curl_.failure(rc);
  const QString where = QString::fromUtf8(url_);
  using Kind = net::TransferFailure::Kind;
  switch (failure.kind) {
  case Kind::Idle:
    throw GatewayNoAnswer(QStringLiteral("The gateway sent nothing for %1 s; the call was abandoned - '%2'")
                              .arg(seconds(curl_.timeouts().idle), where));
  case Kind::ConnectTimeout:
    throw GatewayUnreachable(QStringLiteral("No connection to the gateway within %1 s - '%2'")
                                 .arg(seconds(curl_.timeouts().connect), where));
  case Kind::Unreachable:
    throw GatewayUnreachable(QStringLiteral("%1 - '%2'").arg(failure.detail, where));
  case Kind::TimedOut:
  case Kind::Dropped:
    if (!failure.connected)
      throw GatewayUnreachable(QStringLiteral("%1 - '%2'").arg(failure.detail, where));
    throw GatewayNoAnswer(QStringLiteral("%1 - '%2'").arg(failure.detail, where));
  case Kind::LoginDenied:
  case Kind::Other:
    break;
  }
  throw GatewayError(QStringLiteral("%1 - '%2'").arg(failure.detail, where));
}

} // namespace gateway
