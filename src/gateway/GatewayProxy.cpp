/*
 * Builds SOAP requests for the gateway's three operations and posts them with httpPost. The URL
 * and the per-operation header list come from a shared GatewayTarget. SendSMS is split into
 * prepareSendSMS and readSendSMS, so building a request and reading its reply can happen apart.
 * The other two operations go through call. CreateGatewayProxy chooses the target either from the
 * settings or from a service description fetched at creation.
 */
#include "gateway/GatewaySettings.h"
#include "gateway/HttpExchange.h"
#include "gateway/Sms.h"
#include "gateway/SoapRequest.h"
#include "gateway/SoapResponse.h"

using namespace gateway;

PreparedCall GatewayProxy::prepare(SoapRequest &request) {
  // finish produces the request body; the header pointer refers into the target's shared parts,
  // which outlive the call.
  QByteArray body = request.finish();
  // url() throws GatewayError for an endpoint that is not http(s), so such an address fails here
  // before anything is sent.
  return {target_.url(), &target_.callHeaders(request.operation()), std::move(body), target_.endpoint()};
}

QStringList GatewayProxy::call(SoapRequest &request) {
  const PreparedCall prepared = prepare(request);
  // The reply goes straight to readResultItems, together with the endpoint the call was prepared
  // for.
  return readResultItems(httpPost(prepared.url, *prepared.headers, prepared.body, timeouts_),
                         prepared.endpoint);
}

PreparedCall GatewayProxy::prepareSendSMS(const QString &Login, const QString &Password,
                                          const QString &PhoneNumber, const QString &Message_) {
  SoapRequest request(target_.serviceNamespace(), QStringLiteral("SendSMS"));
  request.addText(QStringLiteral("Login"), Login);
  request.addText(QStringLiteral("Password"), Password);
  request.addText(QStringLiteral("PhoneNumber"), PhoneNumber);
  request.addText(QStringLiteral("Message"), Message_);
  return prepare(request);
}

ArrayOfInt GatewayProxy::readSendSMS(const HttpReply &reply, const PreparedCall &call) const {
  // The same result reading as call, with the items converted to integers.
  return toIntegers(readResultItems(reply, call.endpoint));
}

ArrayOfInt GatewayProxy::SendSMS(const QString &Login, const QString &Password, const QString &PhoneNumber,
                                 const QString &Message_) {
  const PreparedCall prepared = prepareSendSMS(Login, Password, PhoneNumber, Message_);
  // The same path as call, but the reply is read through readSendSMS.
  return readSendSMS(httpPost(prepared.url, *prepared.headers, prepared.body, timeouts_), prepared);
}

ArrayOfAnyType GatewayProxy::SendSeveralSMS(const QString &Login, const QString &Password,
                                            const ArrayOfArrayOfString &SmsObject) {
  SoapRequest request(target_.serviceNamespace(), QStringLiteral("SendSeveralSMS"));
  request.addText(QStringLiteral("Login"), Login);
  request.addText(QStringLiteral("Password"), Password);
  request.addStringTable(QStringLiteral("SmsObject"), SmsObject);
  return call(request);
}

ArrayOfAnyType GatewayProxy::VerifySMSStatus(qint32 smsID) {
  SoapRequest request(target_.serviceNamespace(), QStringLiteral("VerifySMSStatus"));
  request.addInteger(QStringLiteral("smsID"), smsID);
  return call(request);
}

// With useWSDL, the description is fetched now with default timeouts, and an empty address means
// the settings endpoint with "?WSDL". Without it, an empty address means the settings endpoint
// itself.
std::unique_ptr<GatewayProxy> CreateGatewayProxy(bool useWSDL, const QString &address) {
  const GatewaySettings settings = readGatewaySettings();
  if (useWSDL)
    return std::make_unique<GatewayProxy>(GatewayTarget::fromDescription(
        address.isEmpty() ? descriptionUrlOf(settings.endpointUrl) : address, settings.serviceNamespace));
  return std::make_unique<GatewayProxy>(
      GatewayTarget(address.isEmpty() ? settings.endpointUrl : address, settings.serviceNamespace));
}
