#pragma once
// Appends the field types of SMPP 3.4 (section 3.1) to a PDU body: big-endian integers,
// C-octet strings (ASCII, NUL-terminated), octet strings and TLVs.
#include "smpp/Tlv.h"

#include <QByteArray>
#include <QString>

namespace smpp {

class BodyWriter {
public:
  BodyWriter &u8(quint8 value);
  BodyWriter &u16(quint16 value);
  BodyWriter &u32(quint32 value);
  // Throws SmppError naming `field` when the text is longer than maxLength characters
  // (the terminating NUL not counted) or holds a character outside ASCII.
  BodyWriter &cString(const QString &text, int maxLength, const char *field);
  BodyWriter &octets(const QByteArray &bytes);
  BodyWriter &tlv(const Tlv &tlv);
  const QByteArray &bytes() const { return bytes_; }

private:
  QByteArray bytes_;
};

} // namespace smpp
