#pragma once
// The parts one text goes out as, for the long-text mode in use. The sender submits exactly
// these parts and every counter counts them, so the count is what the modem sends.
#include "gsm/LongTextMode.h"

#include <QString>
#include <QStringList>

struct SmsParts {
  bool sevenBit = true; // the whole text fits the GSM alphabet
  bool joined = false;  // the parts carry a concatenation header
  QStringList texts;    // each part's text, numbered parts with their "(i/n)" label
};

namespace sms_parts {

// A joined part holds 153 septets or 67 UCS-2 characters, the rest of 160 / 70 being taken
// by the header; a text up to 160 septets or 70 characters goes as one plain message.
constexpr int kJoinedSeptets = 153;
constexpr int kJoinedUcs2 = 67;
constexpr int kSingleSeptets = 160;
constexpr int kSingleUcs2 = 70;

// A UCS-2 text is reckoned in cp1251 characters, as it is stored and sent.
SmsParts split(const QString &text, LongTextMode mode);
// The number of SMS the text takes: split(text, mode).texts.size().
int count(const QString &text, LongTextMode mode);
// The same number for a text of `units` septets or characters in which no character takes
// two septets, without the text: for counters that keep running totals of a long text.
qint64 countUnits(qint64 units, bool sevenBit, LongTextMode mode);

} // namespace sms_parts
