#pragma once
// The mandatory fields submit_sm and deliver_sm share (SMPP 3.4 sections 4.4.1 and 4.6.1),
// then the optional TLVs. Strings are the C-octet strings of the PDU, in ASCII.
#include "smpp/Tlv.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace smpp {

namespace esm_class {
constexpr quint8 kReceipt = 0x04;         // deliver_sm: an SMSC delivery receipt
constexpr quint8 kMessageTypeMask = 0x3C; // the message type bits of a deliver_sm
constexpr quint8 kUdhIndicator = 0x40;    // short_message starts with a user data header
} // namespace esm_class

namespace data_coding {
constexpr quint8 kGsm7 = 0x00; // SMSC default alphabet: GSM 03.38, one septet per octet
constexpr quint8 kUcs2 = 0x08; // UCS-2, big-endian
} // namespace data_coding

struct MessageFields {
  QString serviceType;
  quint8 sourceTon = 0;
  quint8 sourceNpi = 0;
  QString sourceAddress;
  quint8 destTon = 0;
  quint8 destNpi = 0;
  QString destinationAddress;
  quint8 esmClass = 0;
  quint8 protocolId = 0;
  quint8 priority = 0;
  QString scheduleDeliveryTime;
  QString validityPeriod;
  quint8 registeredDelivery = 0;
  quint8 replaceIfPresent = 0;
  quint8 dataCoding = 0;
  quint8 smDefaultMsgId = 0;
  QByteArray shortMessage; // up to 254 octets, sm_length is its size
  QList<Tlv> tlvs;

  bool operator==(const MessageFields &) const = default;
};

} // namespace smpp
