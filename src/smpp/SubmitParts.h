#pragma once
// The submit_sm fields of every part one text goes out as, cut as the modem's joined mode cuts
// it (sms_parts::split) so the counts agree: data_coding 0 with one GSM septet per octet when
// every character is in the GSM alphabet (an extension character as ESC and its code), else
// 8 with UCS-2 big-endian. A text over 160 septets / 70 characters goes as parts of 153 / 67
// with a concatenation header (05 00 03 reference total sequence) and esm_class 0x40.
#include "smpp/MessageFields.h"
#include "smpp/SmppSettings.h"

#include <QList>
#include <QString>

namespace smpp {

struct Destination {
  QString address;
  quint8 ton = 1; // international
  quint8 npi = 1; // E.164
};

// The source address and its TON/NPI come from the account, registered_delivery 1 when it
// wants reports. `reference` is the same for every part of one text and should change from
// one text to the next.
QList<MessageFields> submitParts(const QString &text, const Destination &to, const SmppSettings &account,
                                 quint8 reference);

} // namespace smpp
