#pragma once
// An optional parameter (SMPP 3.4 section 5.3): a 16-bit tag, a 16-bit length and the value.
#include <QByteArray>
#include <QList>

#include <optional>

namespace smpp {

struct Tlv {
  quint16 tag = 0;
  QByteArray value;
  bool operator==(const Tlv &) const = default;
};

namespace tlv_tag {
constexpr quint16 ReceiptedMessageId = 0x001E; // C-octet string: the id submit_sm_resp gave
constexpr quint16 NetworkErrorCode = 0x0423;   // 3 octets: network type, 16-bit error code
constexpr quint16 MessagePayload = 0x0424;     // the text when short_message is empty
constexpr quint16 MessageState = 0x0427;       // 1 octet: message_state of the receipt
} // namespace tlv_tag

// The value of the first TLV with this tag; none when the list has none.
std::optional<QByteArray> findTlv(const QList<Tlv> &tlvs, quint16 tag);

} // namespace smpp
