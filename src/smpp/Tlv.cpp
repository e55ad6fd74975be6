#include "smpp/Tlv.h"

namespace smpp {

// A linear scan: a later TLV with a repeated tag is never returned.
std::optional<QByteArray> findTlv(const QList<Tlv> &tlvs, quint16 tag) {
  for (const Tlv &tlv : tlvs)
    if (tlv.tag == tag)
      return tlv.value;
  return std::nullopt;
}

} // namespace smpp
