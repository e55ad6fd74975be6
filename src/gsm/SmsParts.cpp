/*
 * Cuts one text into its SMS parts for the long-text mode, using the sms_split helpers; count
 * takes the size of that list, and countUnits repeats the same arithmetic from a unit total alone.
 */
#include "gsm/SmsParts.h"
#include "common/Cp1251.h"
#include "gsm/GsmAlphabet.h"
#include "gsm/SmsSplit.h"

namespace sms_parts {

SmsParts split(const QString &text, LongTextMode mode) {
  SmsParts parts;
  parts.sevenBit = gsm_alphabet::isGsmText(text);
  // A text outside the GSM alphabet goes through cp1251 and back, so every length is counted in
  // the characters as they are stored.
  const QString whole = parts.sevenBit ? text : cp1251::decode(cp1251::encode(text));
  if (mode == LongTextMode::Numbered) {
    if (sms_split::fitsOneMessage(whole, parts.sevenBit)) {
      parts.texts.append(whole);
      return parts;
    }
    const QStringList slices = sms_split::slices(whole, parts.sevenBit);
    const int n = int(slices.size());
    for (int i = 1; i <= n; ++i)
      parts.texts.append(sms_split::label(i, n) + slices.at(i - 1));
    return parts;
  }
  const int units = sms_split::unitLength(whole, parts.sevenBit);
  // Joined mode: up to 160 septets or 70 characters is one plain message; beyond that, 300 septets
  // cut at 153 give parts of 153 and 147.
  if (units <= (parts.sevenBit ? kSingleSeptets : kSingleUcs2)) {
    parts.texts.append(whole);
    return parts;
  }
  parts.joined = true;
  parts.texts = sms_split::cut(whole, parts.sevenBit, parts.sevenBit ? kJoinedSeptets : kJoinedUcs2);
  return parts;
}

int count(const QString &text, LongTextMode mode) {
  return int(split(text, mode).texts.size());
}

qint64 countUnits(qint64 units, bool sevenBit, LongTextMode mode) {
  // Ceiling division: 300 septets in numbered mode give ceil(300/135) = 3 parts, and 3 is within
  // nine, so the shorter slices are not needed.
  auto ceilDiv = [units](qint64 size) { return (units + size - 1) / size; };
  if (mode == LongTextMode::Joined) {
    if (units <= (sevenBit ? kSingleSeptets : kSingleUcs2))
      return 1;
    return ceilDiv(sevenBit ? kJoinedSeptets : kJoinedUcs2);
  }
  if (units <= (sevenBit ? sms_split::kSingleSeptets : sms_split::kSingleUcs2))
    return 1;
  const sms_split::SliceLengths lengths = sevenBit ? sms_split::kSevenBit : sms_split::kUcs2;
  const qint64 upToNine = ceilDiv(lengths.upToNine);
  return upToNine <= sms_split::kMaxOneDigitParts ? upToNine : ceilDiv(lengths.fromTen);
}

} // namespace sms_parts
