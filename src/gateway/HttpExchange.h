#pragma once
// One HTTP request and its whole answer, on libcurl. Proxy settings of the environment
// (http_proxy, https_proxy, no_proxy) apply as libcurl reads them.
#include "net/Timeouts.h"

#include <QByteArray>

namespace net {
class CurlHeaderList;
}

namespace gateway {

// The idle limit counts once the connection is made.
using HttpTimeouts = net::Timeouts;

struct HttpReply {
  int status = 0;
  QByteArray reason;      // reason phrase of the status line
  QByteArray contentType; // as received, empty when absent
  QByteArray body;
};

// headers are sent as given after Host; "Name:" with nothing after it removes a header
// libcurl would otherwise add by itself. The list must live until the call returns; callers
// keep theirs for the calls that send the same lines. Consecutive calls of one thread share
// its connection to the gateway. Throws GatewayError when no answer arrives.
HttpReply httpPost(const QByteArray &url, const net::CurlHeaderList &headers, const QByteArray &body,
                   const HttpTimeouts &timeouts);
HttpReply httpGet(const QByteArray &url, const net::CurlHeaderList &headers, const HttpTimeouts &timeouts);

} // namespace gateway
