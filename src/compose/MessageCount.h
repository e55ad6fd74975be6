#pragma once
// The number of SMS the messages take, exactly as the channel in use sends them: GSM 7-bit
// septets (an extension character takes two) or UCS-2 characters, split as that channel
// splits a long text. The count and the modem's sender share one function (sms_parts::count).
#include "common/MasNameValue.h"
#include "gsm/LongTextMode.h"

#include <QString>
#include <QtGlobal>

namespace message_count {

// The sending page's sub-page of the modem (dispatch_channel::Modem).
constexpr int kModemChannel = 1;

// How the channel with this sub-page index cuts a long text: the modem as its long-text
// setting says; the gateway and the SMPP centre always as joined concatenated parts (160 /
// 153 septets, 70 / 67 UCS-2 characters), as the network joins them for the phone.
LongTextMode longTextsOf(int channel, LongTextMode modemLongTexts);

// Parts of one message text, as it goes out (already transliterated where it is to be).
qint64 partsOfText(const QString &text, LongTextMode mode);

// The parts of every message together.
qint64 totalParts(const TMasSMS &messages, LongTextMode mode);

} // namespace message_count
