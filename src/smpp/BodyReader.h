#pragma once
// Reads the field types of SMPP 3.4 (section 3.1) from a PDU body, front to back. Each read
// throws SmppError naming the field when the body ends before it does.
#include "smpp/Tlv.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace smpp {

class BodyReader {
public:
  explicit BodyReader(QByteArrayView body) : body_(body) {}

  quint8 u8(const char *field);
  quint16 u16(const char *field);
  quint32 u32(const char *field);
  // Up to the NUL, which is consumed; at most maxLength characters before it. Octets outside
  // ASCII are read as Latin-1.
  QString cString(int maxLength, const char *field);
  QByteArray octets(qsizetype length, const char *field);
  // Every TLV to the end of the body.
  QList<Tlv> tlvs();
  bool atEnd() const { return position_ >= body_.size(); }

private:
  void need(qsizetype count, const char *field) const;

  QByteArrayView body_;
  qsizetype position_ = 0;
};

} // namespace smpp
