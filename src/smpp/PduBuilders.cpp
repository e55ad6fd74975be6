/*
 * Builds each outgoing PDU with a BodyWriter. Every C-octet string is checked against its SMPP 3.4
 * limit, and a field over its limit throws. Header-only PDUs share headerOnly, whose empty body
 * makes toBytes write a command_length of 16.
 */
#include "smpp/PduBuilders.h"
#include "smpp/BodyWriter.h"
#include "smpp/CommandId.h"
#include "smpp/SmppError.h"

namespace smpp {

namespace {

// interface_version announcing SMPP 3.4.
constexpr quint8 kInterfaceVersion = 0x34;
constexpr int kShortMessageMax = 254;

// Aggregate order is commandId, status, sequence, body, which is why status comes second here.
Pdu headerOnly(quint32 commandId, quint32 sequence, quint32 status = 0) {
  return Pdu{commandId, status, sequence, {}};
}

} // namespace

Pdu bindPdu(const SmppSettings &account, quint32 sequence) {
  BodyWriter body;
  // Each limit counts characters before the NUL, and a longer value throws naming its field.
  body.cString(account.systemId, 15, "system_id")
      .cString(account.password, 8, "password")
      .cString(account.systemType, 12, "system_type")
      .u8(kInterfaceVersion)
      .u8(0) // addr_ton
      .u8(0) // addr_npi
      .cString(QString(), 40, "address_range");
  // Every bind value other than Transmitter gets bind_transceiver.
  const quint32 id = account.bind == SmppSettings::Bind::Transmitter ? command_id::BindTransmitter
                                                                     : command_id::BindTransceiver;
  return Pdu{id, 0, sequence, body.bytes()};
}

Pdu unbindPdu(quint32 sequence) {
  return headerOnly(command_id::Unbind, sequence);
}

Pdu unbindRespPdu(quint32 sequence) {
  return headerOnly(command_id::UnbindResp, sequence);
}

Pdu enquireLinkPdu(quint32 sequence) {
  return headerOnly(command_id::EnquireLink, sequence);
}

Pdu enquireLinkRespPdu(quint32 sequence) {
  return headerOnly(command_id::EnquireLinkResp, sequence);
}

Pdu submitSmPdu(const MessageFields &m, quint32 sequence) {
  // sm_length is one octet. This check keeps the cast below from wrapping: 300 octets would
  // otherwise be sent as 44.
  if (m.shortMessage.size() > kShortMessageMax)
    throw SmppError(QStringLiteral("SMPP short_message of %1 octets is over 254").arg(m.shortMessage.size()));
  BodyWriter body;
  body.cString(m.serviceType, 5, "service_type")
      .u8(m.sourceTon)
      .u8(m.sourceNpi)
      .cString(m.sourceAddress, 20, "source_addr")
      .u8(m.destTon)
      .u8(m.destNpi)
      .cString(m.destinationAddress, 20, "destination_addr")
      .u8(m.esmClass)
      .u8(m.protocolId)
      .u8(m.priority)
      .cString(m.scheduleDeliveryTime, 16, "schedule_delivery_time")
      .cString(m.validityPeriod, 16, "validity_period")
      .u8(m.registeredDelivery)
      .u8(m.replaceIfPresent)
      .u8(m.dataCoding)
      .u8(m.smDefaultMsgId)
      .u8(quint8(m.shortMessage.size()))
      .octets(m.shortMessage);
  // TLVs follow short_message in list order. Each throws when its value is over 65535 octets.
  for (const Tlv &tlv : m.tlvs)
    body.tlv(tlv);
  return Pdu{command_id::SubmitSm, 0, sequence, body.bytes()};
}

Pdu deliverSmRespPdu(quint32 sequence, quint32 status) {
  BodyWriter body;
  // An empty string with a limit of 0 passes and writes a lone NUL.
  body.cString(QString(), 0, "message_id");
  return Pdu{command_id::DeliverSmResp, status, sequence, body.bytes()};
}

Pdu genericNackPdu(quint32 sequence, quint32 status) {
  // Status is passed through unchecked, so the caller picks the error code.
  return headerOnly(command_id::GenericNack, sequence, status);
}

} // namespace smpp
