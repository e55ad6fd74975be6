#include "gsm/PduEncoder.h"
#include "gsm/GsmAlphabet.h"
#include "gsm/Ucs2Table.h"

namespace {

constexpr char kCtrlZ = 26;

QString hexByte(int value) {
  return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

namespace pdu {

QString EncodePhone(const QString &number) {
  const QString padded = number + QLatin1Char('F');
  QString out;
  for (qsizetype i = 0; i + 1 < padded.size(); i += 2) {
    out += padded.at(i + 1);
    out += padded.at(i);
  }
  return out;
}

QString PackSeptetValues(const QByteArray &septets) {
  QString out;
  out.reserve(septets.size() * 2);
  const qsizetype n = septets.size();
  for (qsizetype j = 0; j < n; ++j) {
    const int shift = int(j % 8);
    if (shift == 7)
      continue; // its bits went into the previous octet
    const int current = septets.at(j) & 0x7F;
    const int next = j + 1 < n ? septets.at(j + 1) & 0x7F : 0;
    out += hexByte(((next & ((1 << (shift + 1)) - 1)) << (7 - shift)) | (current >> shift));
  }
  return out;
}

QString PackSeptets(const QString &text) {
  return PackSeptetValues(gsm_alphabet::toSeptets(text));
}

QString TextToUcs2Hex(const QString &text) {
  QString out;
  out.reserve(text.size() * 4);
  for (QChar c : text)
    out += QStringLiteral("%1").arg(int(ucs2_table::code(c)), 4, 16, QLatin1Char('0')).toUpper();
  return out;
}

Submission build(const QString &text, bool sevenBit, const QString &number, bool flash,
                 const std::optional<Concatenation> &part, bool statusReport) {
  // Header length 5: element 00 (concatenation, 8-bit reference) of length 3.
  const QString header = part ? QStringLiteral("050003") + hexByte(part->reference) + hexByte(part->total) +
                                    hexByte(part->sequence)
                              : QString();
  const int headerOctets = int(header.size() / 2);
  QString userData;
  int userDataLength = 0;
  QString coding;
  if (sevenBit) {
    const QByteArray septets = gsm_alphabet::toSeptets(text);
    // The header's octets are covered by whole septets (6 octets: 7 septets, one fill bit);
    // packing that many zero septets first puts the text on the right bit, then the header
    // replaces their octets.
    const int headerSeptets = (headerOctets * 8 + 6) / 7;
    userData = header + PackSeptetValues(QByteArray(headerSeptets, '\0') + septets).mid(header.size());
    userDataLength = headerSeptets + int(septets.size());
    coding = flash ? QStringLiteral("10") : QStringLiteral("00");
  } else {
    userData = header + TextToUcs2Hex(text);
    userDataLength = headerOctets + int(text.size() * 2);
    coding = flash ? QStringLiteral("18") : QStringLiteral("08");
  }
  // SMS-SUBMIT with a relative validity period (11, or 51 with a user data header); the address
  // length counts digits (11 gives 0B); international number; validity AA (four days).
  // TP-SRR (0x20) asks for a status report.
  const int firstOctet = (part ? 0x51 : 0x11) | (statusReport ? 0x20 : 0);
  const QString hex = QStringLiteral("00") + hexByte(firstOctet) + QStringLiteral("00") + hexByte(int(number.size())) +
                      QStringLiteral("91") + EncodePhone(number) + QStringLiteral("00") + coding +
                      QStringLiteral("AA") + hexByte(userDataLength) + userData;
  Submission s;
  s.pduText = hex.toLatin1() + kCtrlZ;
  s.length = int(s.pduText.size() / 2 - 1);
  return s;
}

} // namespace pdu
