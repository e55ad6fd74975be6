#pragma once
// The PDUs the program sends, each with the sequence number the session gives it.
#include "smpp/MessageFields.h"
#include "smpp/Pdu.h"
#include "smpp/SmppSettings.h"

namespace smpp {

// bind_transmitter or bind_transceiver as the account says: system_id, password, system_type,
// interface_version 0x34, addr_ton/addr_npi 0 and an empty address_range. Throws SmppError when
// a field is longer than SMPP 3.4 allows (system_id 15, password 8, system_type 12).
Pdu bindPdu(const SmppSettings &account, quint32 sequence);
Pdu unbindPdu(quint32 sequence);
Pdu unbindRespPdu(quint32 sequence);
Pdu enquireLinkPdu(quint32 sequence);
Pdu enquireLinkRespPdu(quint32 sequence);
// Throws SmppError when short_message is over 254 octets or an address over 20 characters.
Pdu submitSmPdu(const MessageFields &message, quint32 sequence);
// The answer to a deliver_sm: its sequence number, an empty message_id.
Pdu deliverSmRespPdu(quint32 sequence, quint32 status = 0);
// The answer to a PDU that could not be read or is not expected on this link.
Pdu genericNackPdu(quint32 sequence, quint32 status);

} // namespace smpp
