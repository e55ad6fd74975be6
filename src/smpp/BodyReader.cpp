/*
 * Reads a PDU body through one view and one cursor that every method shares. Each read first
 * checks with need that enough octets remain, then moves the cursor past what it took. u32 is
 * built on u16, and tlvs on u16 and octets, so they get the same end-of-body check and the same
 * field name in the error.
 */
#include "smpp/BodyReader.h"
#include "smpp/SmppError.h"

namespace smpp {

void BodyReader::need(qsizetype count, const char *field) const {
  // The cursor never passes the end, so the left side is the count of octets still unread.
  if (body_.size() - position_ < count)
    throw SmppError(QStringLiteral("SMPP PDU ends before its field %1").arg(QLatin1String(field)));
}

quint8 BodyReader::u8(const char *field) {
  need(1, field);
  return quint8(body_[position_++]);
}

quint16 BodyReader::u16(const char *field) {
  need(2, field);
  const quint16 value = quint16(quint8(body_[position_]) << 8 | quint8(body_[position_ + 1]));
  position_ += 2;
  return value;
}

quint32 BodyReader::u32(const char *field) {
  // The high half is stored before the second u16 call, so the two halves are read in wire order.
  const quint32 high = u16(field);
  return high << 16 | u16(field);
}

QString BodyReader::cString(int maxLength, const char *field) {
  const qsizetype end = body_.indexOf('\0', position_);
  if (end < 0)
    throw SmppError(QStringLiteral("SMPP PDU ends before the end of its field %1").arg(QLatin1String(field)));
  // maxLength counts the characters before the NUL: with the cursor at 0 and the NUL at 15, a
  // maxLength of 15 passes and 14 throws.
  if (end - position_ > maxLength)
    throw SmppError(QStringLiteral("SMPP field %1 is longer than %2 characters")
                        .arg(QLatin1String(field))
                        .arg(maxLength));
  const QString text = QString::fromLatin1(body_.sliced(position_, end - position_));
  // Steps past the NUL too, so the next field starts right after it.
  position_ = end + 1;
  return text;
}

QByteArray BodyReader::octets(qsizetype length, const char *field) {
  need(length, field);
  const QByteArray bytes = body_.sliced(position_, length).toByteArray();
  position_ += length;
  return bytes;
}

QList<Tlv> BodyReader::tlvs() {
  QList<Tlv> out;
  // Each TLV is tag, length, value. A body that ends inside one throws rather than giving a
  // partial TLV.
  while (!atEnd()) {
    Tlv tlv;
    tlv.tag = u16("tlv tag");
    const quint16 length = u16("tlv length");
    tlv.value = octets(length, "tlv value");
    out.append(tlv);
  }
  return out;
}

} // namespace smpp
