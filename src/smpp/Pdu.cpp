/*
 * Frames PDUs on and off the wire. takePdu cuts complete PDUs off the front of a receive buffer,
 * and parsePdu checks that a byte range is exactly one PDU. Both go through the same length check
 * and the same header read. toBytes writes the header back with command_length worked out from the
 * body size.
 */
#include "smpp/Pdu.h"
#include "smpp/BodyReader.h"
#include "smpp/BodyWriter.h"
#include "smpp/SmppError.h"

namespace smpp {

namespace {

quint32 lengthField(QByteArrayView bytes) {
  return quint32(quint8(bytes[0])) << 24 | quint32(quint8(bytes[1])) << 16 | quint32(quint8(bytes[2])) << 8 |
         quint32(quint8(bytes[3]));
}

void checkLength(quint32 length) {
  // Below 16 a PDU could not hold its own header, and a length of 0 would never move the stream
  // forward.
  if (length < quint32(kHeaderLength) || length > kMaxPduLength)
    throw SmppError(QStringLiteral("SMPP PDU with a broken command_length %1").arg(length));
}

Pdu read(QByteArrayView whole) {
  // Callers have already checked that whole holds at least the header and exactly command_length
  // octets. The length is read here only to move past it.
  BodyReader header(whole.first(kHeaderLength));
  header.u32("command_length");
  Pdu pdu;
  pdu.commandId = header.u32("command_id");
  pdu.status = header.u32("command_status");
  pdu.sequence = header.u32("sequence_number");
  pdu.body = whole.sliced(kHeaderLength).toByteArray();
  return pdu;
}

} // namespace

QByteArray Pdu::toBytes() const {
  BodyWriter out;
  out.u32(quint32(kHeaderLength + body.size())).u32(commandId).u32(status).u32(sequence).octets(body);
  return out.bytes();
}

std::optional<Pdu> takePdu(QByteArray &buffer) {
  // Four octets are enough to learn the length. With fewer, wait for more data.
  if (buffer.size() < 4)
    return std::nullopt;
  const quint32 length = lengthField(buffer);
  checkLength(length);
  // With a length of 20 and 18 octets buffered, this returns none and leaves the buffer as it is.
  if (quint32(buffer.size()) < length)
    return std::nullopt;
  Pdu pdu = read(QByteArrayView(buffer).first(length));
  // Only this PDU's octets are removed, so the start of the next one stays at the front.
  buffer.remove(0, length);
  return pdu;
}

Pdu parsePdu(QByteArrayView bytes) {
  if (bytes.size() < kHeaderLength)
    throw SmppError(QStringLiteral("SMPP PDU shorter than its header: %1 octets").arg(bytes.size()));
  const quint32 length = lengthField(bytes);
  checkLength(length);
  if (length != quint32(bytes.size()))
    throw SmppError(
        QStringLiteral("SMPP PDU of %1 octets says its length is %2").arg(bytes.size()).arg(length));
  return read(bytes);
}

} // namespace smpp
