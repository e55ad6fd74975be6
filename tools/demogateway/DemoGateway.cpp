/*
 * Answers SOAP posts the way a gateway would, for demonstration. answer parses the body with
 * readCall and hands SendSMS and VerifySMSStatus to their methods; any other operation gets a SOAP
 * fault. sendSms numbers each accepted message and records when it came, using the injected clock.
 * verifySmsStatus reads that record back, so a status turns delivered once deliveryDelay has
 * passed since the send. Both methods share lastId_ and accepted_ under mutex_, and each call is
 * reported through print_.
 */
#include "DemoGateway.h"

#include "gsm/SmsParts.h"

#include <QXmlStreamReader>

namespace {

// Every reply wraps its body between envelopeStart and envelopeEnd; the xsi and xsd prefixes
// declared here are the ones verifySmsStatus uses for its typed results.
const QByteArray envelopeStart = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                                 "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                                 "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                 "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>";
const QByteArray envelopeEnd = "</soap:Body></soap:Envelope>";

// Escapes the markup characters so that a text or a namespace cannot break the reply's XML.
QByteArray escaped(const QString &text) {
  return text.toHtmlEscaped().toUtf8();
}

CannedAnswer xmlAnswer(int status, const QByteArray &reason, const QByteArray &body) {
  return {status, reason, "text/xml; charset=utf-8", envelopeStart + body + envelopeEnd};
}

// A client fault with status 500, the answer to an operation the gateway does not offer.
CannedAnswer fault(const QString &text) {
  return xmlAnswer(500, "Internal Server Error",
                   "<soap:Fault><faultcode>soap:Client</faultcode><faultstring>" + escaped(text) +
                       "</faultstring></soap:Fault>");
}

// Wraps items as the operation's Result inside its Response, in the caller's namespace, so the
// reply uses the same namespace as the request.
CannedAnswer result(const QString &ns, const QString &operation, const QByteArray &items) {
  const QByteArray op = operation.toUtf8();
  return xmlAnswer(200, "OK",
                   "<" + op + "Response xmlns=\"" + escaped(ns) + "\"><" + op + "Result>" + items + "</" +
                       op + "Result></" + op + "Response>");
}

// The operation element of the body, its namespace and its parameters by name.
struct Call {
  QString operation;
  QString ns;
  QHash<QString, QString> args;
};

// Tracks element depth. The first element named Body (matched by local name, so any prefix fits)
// sets bodyDepth, the first element one level below it is the operation, and each element two
// levels below is a parameter whose whole text is taken. For
// Envelope(1)/Body(2)/SendSMS(3)/Message(4), Message becomes args["Message"]; a repeated parameter
// keeps its last value.
Call readCall(const QByteArray &body) {
  Call call;
  QXmlStreamReader xml(body);
  int depth = 0;
  int bodyDepth = -1;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      if (xml.name() == QLatin1String("Body") && bodyDepth < 0) {
        bodyDepth = depth;
      } else if (bodyDepth > 0 && depth == bodyDepth + 1 && call.operation.isEmpty()) {
        call.operation = xml.name().toString();
        call.ns = xml.namespaceUri().toString();
      } else if (bodyDepth > 0 && depth == bodyDepth + 2) {
        const QString name = xml.name().toString();
        call.args.insert(name, xml.readElementText(QXmlStreamReader::IncludeChildElements));
        --depth; // readElementText consumed the end element
      }
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  return call;
}

// A gateway joins the parts of a long text on the phone, as the program counts them for it.
int partsOf(const QString &text) {
  return sms_parts::count(text, LongTextMode::Joined);
}

} // namespace

DemoGateway::DemoGateway(std::chrono::milliseconds deliveryDelay, Print print, Clock clock)
    : delay_(deliveryDelay), print_(std::move(print)), clock_(std::move(clock)) {}

CannedAnswer DemoGateway::answer(const ReceivedRequest &request) {
  if (request.method != "POST")
    return {404, "Not Found", "text/plain", "The demo gateway answers SOAP posts only.\n"};
  const Call call = readCall(request.body);
  if (call.operation == QLatin1String("SendSMS"))
    return sendSms(call.ns, call.args);
  if (call.operation == QLatin1String("VerifySMSStatus"))
    return verifySmsStatus(call.ns, call.args);
  print_(QStringLiteral("refused %1: the demo gateway does not offer it").arg(call.operation));
  return fault(QStringLiteral("The demo gateway does not offer '%1'").arg(call.operation));
}

CannedAnswer DemoGateway::sendSms(const QString &ns, const QHash<QString, QString> &args) {
  const QString text = args.value(QStringLiteral("Message"));
  const int parts = partsOf(text);
  // Taking the id and recording the send time under the same lock keeps ids unique and lets
  // verifySmsStatus find the entry as soon as the reply goes out.
  qint32 id = 0;
  {
    std::lock_guard lock(mutex_);
    id = ++lastId_;
    accepted_.insert(id, clock_());
  }
  print_(QStringLiteral("SendSMS #%1 to %2 (login \"%3\", %4 part(s)): %5")
             .arg(QString::number(id), args.value(QStringLiteral("PhoneNumber")),
                  args.value(QStringLiteral("Login")), QString::number(parts), text));
  // The result holds the id, then 0, then the part count.
  return result(ns, QStringLiteral("SendSMS"),
                "<int>" + QByteArray::number(id) + "</int><int>0</int><int>" + QByteArray::number(parts) +
                    "</int>");
}

CannedAnswer DemoGateway::verifySmsStatus(const QString &ns, const QHash<QString, QString> &args) {
  bool ok = false;
  // An smsID that is not a number leaves ok false, id 0 and the state st_unknown; an id that was
  // never issued also stays st_unknown.
  const qint32 id = args.value(QStringLiteral("smsID")).trimmed().toInt(&ok);
  QString state = QStringLiteral("st_unknown");
  if (ok) {
    std::lock_guard lock(mutex_);
    const auto it = accepted_.constFind(id);
    if (it != accepted_.cend())
      state = clock_() - it.value() >= delay_ ? QStringLiteral("st_deliver") : QStringLiteral("st_send");
  }
  print_(QStringLiteral("VerifySMSStatus #%1: %2").arg(args.value(QStringLiteral("smsID")), state));
  return result(ns, QStringLiteral("VerifySMSStatus"),
                "<anyType xsi:type=\"xsd:int\">" + QByteArray::number(id) +
                    "</anyType><anyType xsi:type=\"xsd:string\">" + state.toUtf8() + "</anyType>");
}
