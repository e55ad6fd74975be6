/*
 * Reads the bodies of PDUs that come from the SMSC. expectCommand first makes sure the PDU is of
 * an expected command. The fields are then read in wire order with one BodyReader. String limits
 * are widened to 255 so that oversized ids and addresses are still accepted.
 */
#include "smpp/PduReaders.h"
#include "smpp/BodyReader.h"
#include "smpp/CommandId.h"
#include "smpp/SmppError.h"

namespace smpp {

namespace {

// The error names only the first listed id, so a wrong answer to a bind reports
// bind_transceiver_resp as the one expected.
void expectCommand(const Pdu &pdu, std::initializer_list<quint32> ids) {
  for (quint32 id : ids)
    if (pdu.commandId == id)
      return;
  throw SmppError(QStringLiteral("SMPP %1 came where %2 was expected")
                      .arg(command_id::name(pdu.commandId), command_id::name(*ids.begin())));
}

// Some SMSCs write ids and addresses longer than SMPP 3.4 allows: read them anyway.
constexpr int kLenientLength = 255;

} // namespace

QString readBindResp(const Pdu &pdu) {
  expectCommand(
      pdu, {command_id::BindTransceiverResp, command_id::BindTransmitterResp, command_id::BindReceiverResp});
  // An empty body gives an empty system_id instead of throwing on a missing NUL.
  if (pdu.body.isEmpty())
    return {};
  BodyReader body(pdu.body);
  return body.cString(kLenientLength, "system_id");
}

QString readSubmitSmResp(const Pdu &pdu) {
  expectCommand(pdu, {command_id::SubmitSmResp});
  // Same rule as for binds: a refusal with no body gives an empty id.
  if (pdu.body.isEmpty())
    return {};
  BodyReader body(pdu.body);
  return body.cString(kLenientLength, "message_id");
}

MessageFields readDeliverSm(const Pdu &pdu) {
  expectCommand(pdu, {command_id::DeliverSm});
  BodyReader body(pdu.body);
  MessageFields m;
  // These calls must stay in PDU order, because each one reads from where the one before stopped.
  m.serviceType = body.cString(kLenientLength, "service_type");
  m.sourceTon = body.u8("source_addr_ton");
  m.sourceNpi = body.u8("source_addr_npi");
  m.sourceAddress = body.cString(kLenientLength, "source_addr");
  m.destTon = body.u8("dest_addr_ton");
  m.destNpi = body.u8("dest_addr_npi");
  m.destinationAddress = body.cString(kLenientLength, "destination_addr");
  m.esmClass = body.u8("esm_class");
  m.protocolId = body.u8("protocol_id");
  m.priority = body.u8("priority_flag");
  m.scheduleDeliveryTime = body.cString(kLenientLength, "schedule_delivery_time");
  m.validityPeriod = body.cString(kLenientLength, "validity_period");
  m.registeredDelivery = body.u8("registered_delivery");
  m.replaceIfPresent = body.u8("replace_if_present_flag");
  m.dataCoding = body.u8("data_coding");
  m.smDefaultMsgId = body.u8("sm_default_msg_id");
  // sm_length is one octet, so short_message can hold up to 255 octets here. No 254 limit is
  // enforced on reading.
  const quint8 length = body.u8("sm_length");
  m.shortMessage = body.octets(length, "short_message");
  // Whatever remains of the body is read as TLVs. When nothing remains, the list is empty.
  m.tlvs = body.tlvs();
  return m;
}

} // namespace smpp
