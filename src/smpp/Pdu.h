#pragma once
// One SMPP PDU: the 16-octet header (command_length, command_id, command_status,
// sequence_number, all big-endian) and the body that follows it. The stream from the SMSC is
// cut into PDUs by their command_length.
#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace smpp {

constexpr int kHeaderLength = 16;
// No PDU of SMPP 3.4 comes near this; a longer length means the stream is not SMPP.
constexpr quint32 kMaxPduLength = 256 * 1024;

struct Pdu {
  quint32 commandId = 0;
  quint32 status = 0;
  quint32 sequence = 0;
  QByteArray body;

  // Header and body as they go on the wire.
  QByteArray toBytes() const;
  bool operator==(const Pdu &) const = default;
};

// Takes the first complete PDU from the front of `buffer`; none while the buffer holds only
// part of one (what it holds is kept for the next read). Throws SmppError when the length
// field is below 16 or above kMaxPduLength: the stream cannot be read on past it.
std::optional<Pdu> takePdu(QByteArray &buffer);
// Exactly one whole PDU (a golden file); throws SmppError when the bytes are not one.
Pdu parsePdu(QByteArrayView bytes);

} // namespace smpp
