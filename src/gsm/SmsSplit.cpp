/*
 * Measures texts in septets or characters and cuts them greedily into slices, with the slice
 * length chosen by whether the part count stays within one digit.
 */
#include "gsm/SmsSplit.h"
#include "gsm/GsmAlphabet.h"

namespace {

using namespace sms_split;

// A GSM extension character is one QChar weighing two septets, so a cut never falls between it and
// its escape.
int weight(QChar c, bool sevenBit) {
  return sevenBit ? gsm_alphabet::septetCount(c) : 1;
}

} // namespace

namespace sms_split {

QStringList cut(const QString &text, bool sevenBit, int limit) {
  QStringList out;
  qsizetype start = 0;
  int used = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const int w = weight(text.at(i), sevenBit);
    // When the next character would pass the limit, the current slice is closed and that character
    // opens the next one.
    if (used + w > limit) {
      out.append(text.mid(start, i - start));
      start = i;
      used = 0;
    }
    used += w;
  }
  if (start < text.size())
    out.append(text.mid(start));
  return out;
}

int unitLength(QStringView text, bool sevenBit) {
  if (!sevenBit)
    return int(text.size());
  int n = 0;
  for (QChar c : text)
    n += gsm_alphabet::septetCount(c);
  return n;
}

std::optional<int> septetLength(QStringView text) {
  if (!gsm_alphabet::isGsmText(text))
    return std::nullopt;
  return unitLength(text, true);
}

bool fitsOneMessage(QStringView text, bool sevenBit) {
  return unitLength(text, sevenBit) <= (sevenBit ? kSingleSeptets : kSingleUcs2);
}

QStringList slices(const QString &text, bool sevenBit) {
  const SliceLengths lengths = sevenBit ? kSevenBit : kUcs2;
  QStringList parts = cut(text, sevenBit, lengths.upToNine);
  // Ten or more parts make the label longer, so the whole text is cut again at the shorter length.
  if (parts.size() > kMaxOneDigitParts)
    parts = cut(text, sevenBit, lengths.fromTen);
  return parts;
}

QString label(int i, int n) {
  return QStringLiteral("(%1/%2)").arg(i).arg(n);
}

} // namespace sms_split
