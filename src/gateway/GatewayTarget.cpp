/*
 * Works out, once per target, the http(s) form of the endpoint and one header list per operation,
 * and holds them in a const Parts shared by every copy. url() and callHeaders() hand out
 * references into Parts, which stay valid while any copy exists. Only fromDescription touches the
 * network: it fetches the description and takes the endpoint from it. A non-http endpoint is kept
 * with an empty url, so the refusal surfaces when a call is made.
 */
#include "gateway/GatewayTarget.h"

#include "gateway/GatewayError.h"
#include "gateway/GatewaySettings.h"
#include "gateway/SoapResponse.h"
#include "gateway/WsdlEndpoint.h"
#include "net/CurlHeaderList.h"
#include "net/NetError.h"

#include <QUrl>

#include <array>
#include <utility>

namespace gateway {

namespace {

const QByteArray userAgent =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; MS Web Services Client Protocol 2.0.50727.42)";
// The empty "Accept:" and "Expect:" lines keep libcurl from adding headers of its own.
const QByteArray noAccept = "Accept:";
const QByteArray contentType = "Content-Type: text/xml; charset=\"utf-8\"";
const QByteArray noExpect = "Expect:";

// The position of each name here indexes Parts::headers; callHeaders maps a name to its index by a
// linear search.
constexpr std::array<const char16_t *, 3> operations{u"SendSMS", u"SendSeveralSMS", u"VerifySMSStatus"};

// Only http and https addresses are called; anything else (a file name, a typo) is refused
// before a request is made. Empty for such an address.
QByteArray httpUrl(const QString &address) {
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return {};
  return url.toEncoded();
}

QString notHttpText(const QString &address) {
  return QStringLiteral("The gateway address '%1' is not an http or https URL").arg(address);
}

} // namespace

struct GatewayTarget::Parts {
  QString endpoint;
  QString serviceNamespace;
  QByteArray url; // empty when the endpoint is not http(s)
  std::array<net::CurlHeaderList, operations.size()> headers;

  // httpUrl does not throw, so a target with an unusable endpoint is still constructed.
  Parts(const QString &endpoint_, const QString &serviceNamespace_)
      : endpoint(endpoint_), serviceNamespace(serviceNamespace_), url(httpUrl(endpoint_)) {
    for (size_t i = 0; i < operations.size(); ++i) {
      const QString operation = QString::fromUtf16(operations[i]);
      // For the namespace "urn:x" and SendSMS, the action is "urn:x/SendSMS" including the
      // quotation marks.
      const QByteArray action = '"' + (serviceNamespace + QLatin1Char('/') + operation).toUtf8() + '"';
      // Each list gets the same five lines in this order; only the SOAPAction line differs between
      // operations.
      for (const QByteArray &line : {userAgent, noAccept, "SOAPAction: " + action, contentType, noExpect})
        headers[i].append(line);
    }
  }
};

GatewayTarget::GatewayTarget(const QString &endpoint, const QString &serviceNamespace) {
  try {
    // Building the header lists can raise NetError, which callers receive as GatewayError.
    parts_ = std::make_shared<const Parts>(endpoint, serviceNamespace);
  } catch (const NetError &e) {
    throw GatewayError(e.text());
  }
}

GatewayTarget GatewayTarget::fromSettings() {
  const GatewaySettings settings = readGatewaySettings();
  return {settings.endpointUrl, settings.serviceNamespace};
}

GatewayTarget GatewayTarget::fromDescription(const QString &descriptionUrl, const QString &serviceNamespace,
                                             const HttpTimeouts &timeouts) {
  // Checked before any request, so a non-http description address sends nothing.
  const QByteArray url = httpUrl(descriptionUrl);
  if (url.isEmpty())
    throw GatewayError(notHttpText(descriptionUrl));
  HttpReply reply;
  try {
    // libcurl would add "Accept: */*"; the description is asked for like any other page.
    const net::CurlHeaderList headers({userAgent, noAccept});
    reply = httpGet(url, headers, timeouts);
  } catch (const NetError &e) {
    throw GatewayError(e.text());
  }
  // Any status of 300 or above, redirects included, refuses the description.
  if (reply.status >= 300)
    throw GatewayError(statusErrorText(reply, descriptionUrl));
  // The description URL is passed along with the body.
  return {endpointFromDescription(reply.body, descriptionUrl), serviceNamespace};
}

const QString &GatewayTarget::endpoint() const {
  return parts_->endpoint;
}

const QString &GatewayTarget::serviceNamespace() const {
  return parts_->serviceNamespace;
}

const QByteArray &GatewayTarget::url() const {
  // Refusal is deferred to here, the first time a call needs the address.
  if (parts_->url.isEmpty())
    throw GatewayError(notHttpText(parts_->endpoint));
  return parts_->url;
}

const net::CurlHeaderList &GatewayTarget::callHeaders(const QString &operation) const {
  for (size_t i = 0; i < operations.size(); ++i)
    if (operation == QStringView(operations[i]))
      return parts_->headers[i];
  // A name outside the three operations, such as a misspelling, is refused rather than sent with
  // the wrong action.
  throw GatewayError(QStringLiteral("The gateway has no operation %1").arg(operation));
}

} // namespace gateway
