#pragma once
// The number of SMS the messages take, exactly as the modem sends them: GSM 7-bit septets
// (an extension character takes two) or UCS-2 characters, split as the long-text mode in use
// splits them. The count and the sender share one function (sms_parts::count).
#include "common/MasNameValue.h"
#include "gsm/LongTextMode.h"

#include <QString>
#include <QtGlobal>

namespace message_count {

// Parts of one message text, as it goes out (already transliterated where it is to be).
qint64 partsOfText(const QString &text, LongTextMode mode);

// The parts of every message together.
qint64 totalParts(const TMasSMS &messages, LongTextMode mode);

} // namespace message_count
