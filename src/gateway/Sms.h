#pragma once
// Client of the SMS gateway web service: interface SMSSoap (SOAP 1.1, document/literal).
// Every call site makes its own proxy, calls, and drops it; proxies are never shared between
// threads, and any number of threads may call at once through proxies of their own. A proxy
// is made from a GatewayTarget, which a run or a pass reads once and gives to all its proxies.
// Texts of the system are decoded from cp1251 by the caller and travel as UTF-8.
#include "gateway/GatewayError.h"
#include "gateway/GatewayTarget.h"
#include "gateway/HttpExchange.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace gateway {
class SoapRequest;
}

using ArrayOfInt = QList<qint32>;
using ArrayOfString = QStringList;
using ArrayOfArrayOfString = QList<ArrayOfString>;
using ArrayOfAnyType = QStringList; // each value read as a string

// Each operation returns its result list or throws GatewayError with the text to show.
class SMSSoap {
public:
  virtual ~SMSSoap() = default;
  // Three items mean accepted: the gateway's message number, (unused), the number of parts.
  virtual ArrayOfInt SendSMS(const QString &Login, const QString &Password, const QString &PhoneNumber,
                             const QString &Message_) = 0;
  virtual ArrayOfAnyType SendSeveralSMS(const QString &Login, const QString &Password,
                                        const ArrayOfArrayOfString &SmsObject) = 0;
  // Item 1 is the delivery state; "st_deliver" means delivered.
  virtual ArrayOfAnyType VerifySMSStatus(qint32 smsID) = 0;
};

// A call made ready to go: the bytes to post and where. headers are the lines of the proxy's
// target; they live as long as the proxy or any other copy of its target.
struct PreparedCall {
  QByteArray url;
  const net::CurlHeaderList *headers;
  QByteArray body;
  QString endpoint; // as named in texts of failures
};

class GatewayProxy : public SMSSoap {
public:
  explicit GatewayProxy(gateway::GatewayTarget target) : target_(std::move(target)) {}

  ArrayOfInt SendSMS(const QString &Login, const QString &Password, const QString &PhoneNumber,
                     const QString &Message_) override;
  ArrayOfAnyType SendSeveralSMS(const QString &Login, const QString &Password,
                                const ArrayOfArrayOfString &SmsObject) override;
  ArrayOfAnyType VerifySMSStatus(qint32 smsID) override;

  // SendSMS in two halves, so that its request can travel by another way (HttpMulti).
  // SendSMS is readSendSMS(httpPost(prepareSendSMS(...))). prepareSendSMS throws GatewayError
  // for a text XML cannot carry or an address that is not http(s), before the message goes
  // anywhere.
  PreparedCall prepareSendSMS(const QString &Login, const QString &Password, const QString &PhoneNumber,
                              const QString &Message_);
  // Throws GatewayError as SendSMS would for a fault, an error status or an unreadable answer.
  ArrayOfInt readSendSMS(const gateway::HttpReply &reply, const PreparedCall &call) const;

  // Defaults: 30 s to connect, 60 s without data.
  void setTimeouts(const gateway::HttpTimeouts &timeouts) { timeouts_ = timeouts; }
  const gateway::HttpTimeouts &timeouts() const { return timeouts_; }
  // The endpoint the calls go to.
  const QString &endpoint() const { return target_.endpoint(); }

private:
  PreparedCall prepare(gateway::SoapRequest &request);
  QStringList call(gateway::SoapRequest &request);

  gateway::GatewayTarget target_;
  gateway::HttpTimeouts timeouts_;
};

// useWSDL: address is the description document (default: the built-in endpoint + "?WSDL"),
// read now, whose service "SMS" / port "SMSSoap" gives the endpoint; otherwise address is the
// endpoint (default: the built-in endpoint). Both defaults and the namespace come from the
// settings. Throws GatewayError when the description cannot be read.
std::unique_ptr<GatewayProxy> CreateGatewayProxy(bool useWSDL = false, const QString &address = QString());
