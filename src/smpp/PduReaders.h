#pragma once
// The bodies of the PDUs the SMSC sends. Each throws SmppError when the PDU is of another
// command or its body is shorter than its fields. generic_nack has no body: its
// command_status says what was wrong with the PDU of its sequence number.
#include "smpp/MessageFields.h"
#include "smpp/Pdu.h"

#include <QString>

namespace smpp {

// bind_transmitter_resp / bind_transceiver_resp / bind_receiver_resp: the SMSC's system_id
// (empty when a refusal came without a body).
QString readBindResp(const Pdu &pdu);
// submit_sm_resp: the message_id the SMSC gave the part, exactly as written (empty when a
// refusal came without a body).
QString readSubmitSmResp(const Pdu &pdu);
// deliver_sm: the fields and TLVs.
MessageFields readDeliverSm(const Pdu &pdu);

} // namespace smpp
