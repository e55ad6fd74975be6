/*
 * Counts SMS parts per text and in total through sms_parts::count, with the cutting mode chosen by
 * channel.
 */
#include "compose/MessageCount.h"
#include "gsm/SmsParts.h"

namespace message_count {

LongTextMode longTextsOf(int channel, LongTextMode modemLongTexts) {
  // Every channel other than the modem cuts as Joined.
  return channel == kModemChannel ? modemLongTexts : LongTextMode::Joined;
}

qint64 partsOfText(const QString &text, LongTextMode mode) {
  return sms_parts::count(text, mode);
}

qint64 totalParts(const TMasSMS &messages, LongTextMode mode) {
  qint64 total = 0;
  for (const TRecSMS &m : messages)
    total += partsOfText(m.Text, mode);
  return total;
}

} // namespace message_count
