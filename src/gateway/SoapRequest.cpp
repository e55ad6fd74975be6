#include "gateway/SoapRequest.h"

#include "gateway/GatewayError.h"

namespace gateway {

namespace {

const QString envelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// The writer would drop a character XML cannot carry and go on; such a text is refused before
// anything is written. position counts characters, a surrogate pair as one.
void checkCarriable(QStringView value, const QString &what) {
  qsizetype position = 0;
  for (qsizetype i = 0; i < value.size(); ++i) {
    ++position;
    const char16_t c = value[i].unicode();
    bool carriable = c >= 0x20 ? c <= 0xfffd : c == u'\t' || c == u'\n' || c == u'\r';
    if (QChar::isSurrogate(c)) {
      carriable =
          QChar::isHighSurrogate(c) && i + 1 < value.size() && QChar::isLowSurrogate(value[i + 1].unicode());
      ++i;
    }
    if (!carriable)
      throw GatewayError(QStringLiteral("The %1 holds a character that cannot be sent to the gateway "
                                        "(code %2 at position %3)")
                             .arg(what)
                             .arg(quint32(c), 4, 16, QLatin1Char('0'))
                             .arg(position));
  }
}

} // namespace

SoapRequest::SoapRequest(const QString &serviceNamespace, const QString &operation) : operation_(operation) {
  checkCarriable(serviceNamespace, QStringLiteral("service namespace"));
  body_.reserve(1024); // a usual call's envelope, allocated once
  xml_.writeStartDocument();
  xml_.writeNamespace(envelopeNs, QStringLiteral("SOAP-ENV"));
  xml_.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
  xml_.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
  xml_.writeStartElement(envelopeNs, QStringLiteral("Envelope"));
  xml_.writeStartElement(envelopeNs, QStringLiteral("Body"));
  xml_.writeStartElement(operation);
  // Declared as an attribute: the writer copies a namespace declaration's value unescaped, so a
  // namespace with a quote or an ampersand would break the request.
  xml_.writeAttribute(QStringLiteral("xmlns"), serviceNamespace);
}

void SoapRequest::addTextElement(const QString &name, const QString &value, const QString &what) {
  checkCarriable(value, what);
  xml_.writeStartElement(name);
  // A bare CR would reach the gateway as LF (XML's line-end rule); the writer leaves it bare.
  qsizetype start = 0;
  for (qsizetype cr; (cr = value.indexOf(u'\r', start)) >= 0; start = cr + 1) {
    if (cr > start)
      xml_.writeCharacters(value.sliced(start, cr - start));
    xml_.writeEntityReference(QStringLiteral("#13"));
  }
  if (start < value.size())
    xml_.writeCharacters(start == 0 ? value : value.sliced(start));
  xml_.writeEndElement();
}

void SoapRequest::addText(const QString &name, const QString &value) {
  addTextElement(name, value, name);
}

void SoapRequest::addInteger(const QString &name, qint32 value) {
  xml_.writeTextElement(name, QString::number(value));
}

void SoapRequest::addStringTable(const QString &name, const QList<QStringList> &rows) {
  xml_.writeStartElement(name);
  for (const QStringList &cells : rows) {
    xml_.writeStartElement(QStringLiteral("ArrayOfString"));
    for (const QString &value : cells)
      addTextElement(QStringLiteral("string"), value, name);
    xml_.writeEndElement();
  }
  xml_.writeEndElement();
}

QByteArray SoapRequest::finish() {
  xml_.writeEndDocument();
  return std::move(body_);
}

} // namespace gateway
