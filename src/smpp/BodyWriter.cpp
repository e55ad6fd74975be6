/*
 * Builds a PDU body by appending to one byte array. Each method returns the writer, so fields
 * chain in wire order. Integers go most significant octet first. u32 is two u16 calls and tlv is
 * u16, u16 and octets, so every multi-octet value shares that byte order.
 */
#include "smpp/BodyWriter.h"
#include "smpp/SmppError.h"

namespace smpp {

BodyWriter &BodyWriter::u8(quint8 value) {
  bytes_.append(char(value));
  return *this;
}

BodyWriter &BodyWriter::u16(quint16 value) {
  // 0x1234 is written as 0x12 then 0x34.
  bytes_.append(char(value >> 8));
  bytes_.append(char(value & 0xFF));
  return *this;
}

BodyWriter &BodyWriter::u32(quint32 value) {
  u16(quint16(value >> 16));
  return u16(quint16(value & 0xFFFF));
}

BodyWriter &BodyWriter::cString(const QString &text, int maxLength, const char *field) {
  if (text.size() > maxLength)
    throw SmppError(QStringLiteral("SMPP field %1 is longer than %2 characters: \"%3\"")
                        .arg(QLatin1String(field))
                        .arg(maxLength)
                        .arg(text));
  // NUL is refused because it would end the C-octet string early. Keeping to ASCII also means the
  // Latin-1 conversion below loses nothing.
  for (QChar c : text)
    if (c.unicode() == 0 || c.unicode() > 0x7F)
      throw SmppError(QStringLiteral("SMPP field %1 holds a character outside ASCII: \"%2\"")
                          .arg(QLatin1String(field), text));
  bytes_.append(text.toLatin1());
  bytes_.append('\0');
  return *this;
}

BodyWriter &BodyWriter::octets(const QByteArray &bytes) {
  bytes_.append(bytes);
  return *this;
}

BodyWriter &BodyWriter::tlv(const Tlv &tlv) {
  // The length goes out in 16 bits, so a longer value could not be described on the wire.
  if (tlv.value.size() > 0xFFFF)
    throw SmppError(QStringLiteral("SMPP optional parameter 0x%1 is longer than 65535 octets")
                        .arg(tlv.tag, 4, 16, QLatin1Char('0')));
  u16(tlv.tag);
  u16(quint16(tlv.value.size()));
  return octets(tlv.value);
}

} // namespace smpp
