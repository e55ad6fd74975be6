/*
 * Builds the submit_sm fields for each part of one text. The account, destination and coding
 * fields are set once in a shared copy. Each part gets that copy, with a short_message of an
 * optional six-octet concatenation header followed by its slice, as septets or as UCS-2.
 */
#include "smpp/SubmitParts.h"
#include "gsm/GsmAlphabet.h"
#include "gsm/SmsParts.h"
#include "gsm/Ucs2Table.h"

namespace smpp {

namespace {

QByteArray ucs2BigEndian(const QString &text) {
  QByteArray out;
  out.reserve(text.size() * 2);
  for (QChar c : text) {
    // Each character goes in as two octets, high byte first: a code of 0x0416 becomes 04 16.
    const char16_t code = ucs2_table::code(c);
    out.append(char(code >> 8));
    out.append(char(code & 0xFF));
  }
  return out;
}

// Information element 00: concatenated short message, 8-bit reference.
QByteArray concatenationHeader(quint8 reference, int total, int sequence) {
  QByteArray udh;
  // UDH length 05, information element 00, element length 03.
  udh.append(char(0x05)).append(char(0x00)).append(char(0x03));
  udh.append(char(reference)).append(char(total)).append(char(sequence));
  return udh;
}

} // namespace

QList<MessageFields> submitParts(const QString &text, const Destination &to, const SmppSettings &account,
                                 quint8 reference) {
  const SmsParts parts = sms_parts::split(text, LongTextMode::Joined);
  MessageFields common;
  common.sourceTon = quint8(account.sourceTon);
  common.sourceNpi = quint8(account.sourceNpi);
  common.sourceAddress = account.sourceAddress;
  common.destTon = to.ton;
  common.destNpi = to.npi;
  common.destinationAddress = to.address;
  common.registeredDelivery = account.reports ? 1 : 0;
  // One coding covers every part, decided for the whole text.
  common.dataCoding = parts.sevenBit ? data_coding::kGsm7 : data_coding::kUcs2;
  if (parts.joined)
    common.esmClass = esm_class::kUdhIndicator;

  QList<MessageFields> out;
  const int total = int(parts.texts.size());
  // Sequence numbers start at 1: three parts carry 1/3, 2/3 and 3/3, all with the same reference.
  for (int i = 0; i < total; ++i) {
    MessageFields part = common;
    const QString &slice = parts.texts.at(i);
    if (parts.joined)
      part.shortMessage = concatenationHeader(reference, total, i + 1);
    part.shortMessage += parts.sevenBit ? gsm_alphabet::toSeptets(slice) : ucs2BigEndian(slice);
    out.append(part);
  }
  return out;
}

} // namespace smpp
