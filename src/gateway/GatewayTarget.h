#pragma once
// Where the calls go and what travels with each of them, worked out once and shared by the
// proxies made from it: the endpoint, the service namespace and the header lines of each
// operation. Nothing in it changes once made, so a run reads its settings once and still
// gives every message a proxy of its own.
#include "gateway/HttpExchange.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace net {
class CurlHeaderList;
}

namespace gateway {

class GatewayTarget {
public:
  // Calls go to endpoint. Nothing is read here; an endpoint that is not an http or https URL
  // is refused by every call made through the target.
  GatewayTarget(const QString &endpoint, const QString &serviceNamespace);

  // The endpoint and namespace of the settings file, as it is now.
  static GatewayTarget fromSettings();
  // Reads the service description at descriptionUrl now, and calls go to the address it names
  // (service "SMS", port "SMSSoap"). Throws GatewayError when the description cannot be read
  // or names no such port.
  static GatewayTarget fromDescription(const QString &descriptionUrl, const QString &serviceNamespace,
                                       const HttpTimeouts &timeouts = {});

  const QString &endpoint() const;
  const QString &serviceNamespace() const;
  // The endpoint as libcurl takes it. Throws GatewayError when it is not an http or https URL.
  const QByteArray &url() const;
  // The header lines of a call of operation (the SOAP action names it); they live as long as
  // any copy of the target.
  const net::CurlHeaderList &callHeaders(const QString &operation) const;

private:
  struct Parts;
  std::shared_ptr<const Parts> parts_;
};

} // namespace gateway
