/*
 * Decodes SMS-STATUS-REPORT PDUs from hex text and picks their lines out of modem output.
 * OctetReader walks the decoded octets and throws StatusReportError when the text is not hex or
 * runs out, and decodeStatusReport reads the fields through it in PDU order. The line helpers
 * split raw answers into trimmed, non-blank lines and find the PDU line that follows a +CDS:,
 * +CMGL: or +CMGR: header.
 */
#include "gsm/StatusReport.h"

namespace {

// Reads octets from the hex text one at a time, failing when it ends early.
class OctetReader {
public:
  explicit OctetReader(QByteArrayView hex) : bytes_(QByteArray::fromHex(hex.toByteArray())) {
    const QByteArray trimmed = hex.toByteArray().trimmed();
    // Non-hex characters leave the decoded size short of half the trimmed text, which this test
    // catches, just as it catches an odd length or empty input.
    if (trimmed.isEmpty() || trimmed.size() % 2 != 0 || bytes_.size() * 2 != trimmed.size())
      throw StatusReportError(QStringLiteral("A status report is not hex text: %1").arg(QString::fromLatin1(trimmed)));
  }
  int next() {
    need(1);
    return quint8(bytes_.at(pos_++));
  }
  QByteArray take(int count) {
    need(count);
    const QByteArray out = bytes_.mid(pos_, count);
    pos_ += count;
    return out;
  }
  void skip(int count) { take(count); }

private:
  void need(int count) const {
    if (pos_ + count > bytes_.size())
      throw StatusReportError(QStringLiteral("A status report ends too early"));
  }
  QByteArray bytes_;
  qsizetype pos_ = 0;
};

// Swapped semi-octets; an F nibble ends the digits.
QString semiOctetDigits(const QByteArray &octets, int digits) {
  // Low nibble first: octets 0x21 0xF3 with 3 digits give "123"; with 4 digits, the F nibble stops
  // the loop.
  static const char kDigits[] = "0123456789*#abc";
  QString out;
  for (int i = 0; i < digits; ++i) {
    const int octet = quint8(octets.at(i / 2));
    const int nibble = i % 2 == 0 ? octet & 0x0F : octet >> 4;
    if (nibble == 0x0F)
      break;
    out += QLatin1Char(kDigits[nibble]);
  }
  return out;
}

int numberAfter(QByteArrayView text, qsizetype &pos) {
  while (pos < text.size() && text.at(pos) == ' ')
    ++pos;
  const qsizetype start = pos;
  // Returns -1 when no digit follows the blanks; pos is left just past the digits for the caller.
  while (pos < text.size() && text.at(pos) >= '0' && text.at(pos) <= '9')
    ++pos;
  return pos > start ? text.sliced(start, pos - start).toByteArray().toInt() : -1;
}

QList<QByteArray> lines(QByteArrayView text) {
  QList<QByteArray> out;
  for (const QByteArray &line : text.toByteArray().replace('\r', '\n').split('\n'))
    if (!line.trimmed().isEmpty())
      out.append(line.trimmed());
  return out;
}

} // namespace

StatusReport::Outcome StatusReport::outcome() const {
  if (status < 0x20)
    return Outcome::Delivered;
  if (status < 0x40)
    return Outcome::Pending;
  return Outcome::Failed;
}

StatusReport decodeStatusReport(QByteArrayView hex) {
  OctetReader in(hex);
  // The first octet gives the length of the service centre address in octets, and that many octets
  // are skipped.
  in.skip(in.next()); // service centre address
  const int firstOctet = in.next();
  // The low two bits are TP-MTI; the value 2 marks a status report.
  if ((firstOctet & 0x03) != 0x02)
    throw StatusReportError(QStringLiteral("A PDU of type %1 is no status report").arg(firstOctet & 0x03));
  StatusReport report;
  report.reference = in.next();
  const int digits = in.next();
  const int type = in.next();
  // The length counts digits, two per octet, so 11 digits take 6 octets.
  const QByteArray address = in.take((digits + 1) / 2);
  // An alphanumeric address cannot be matched against the numbers dialled.
  if ((type & 0x70) != 0x50)
    report.recipient = semiOctetDigits(address, digits);
  in.skip(7); // TP-SCTS: when the centre took the message
  in.skip(7); // TP-DT: when it was delivered or given up
  report.status = in.next();
  return report;
}

QList<QByteArray> statusReportLines(const QList<QByteArray> &unsolicited) {
  QList<QByteArray> out;
  for (const QByteArray &result : unsolicited) {
    const QList<QByteArray> parts = lines(result);
    if (parts.size() >= 2 && parts.first().startsWith("+CDS:"))
      out.append(parts.at(1));
  }
  return out;
}

StoredReport storedReportNotice(QByteArrayView unsolicited) {
  const QByteArray line = unsolicited.toByteArray().trimmed();
  if (!line.startsWith("+CDSI:"))
    return {};
  const qsizetype comma = line.lastIndexOf(',');
  if (comma < 0)
    return {};
  // The storage lies between the six-character tag and the last comma, with quotes removed:
  // '+CDSI: "SM",5' gives SM and 5.
  QByteArray storage = line.mid(6, comma - 6).trimmed();
  storage.replace('"', QByteArray());
  qsizetype pos = comma + 1;
  const int index = numberAfter(line, pos);
  if (storage.isEmpty() || index < 0)
    return {};
  return {storage, index};
}

QList<ListedPdu> listedPdus(QByteArrayView answer) {
  QList<ListedPdu> out;
  const QList<QByteArray> all = lines(answer);
  // A header on the last line has no PDU after it and is skipped; ++i consumes the PDU line, so it
  // is never read as a header.
  for (qsizetype i = 0; i + 1 < all.size(); ++i) {
    const QByteArray &line = all.at(i);
    if (line.startsWith("+CMGL:")) {
      qsizetype pos = 6;
      out.append({numberAfter(line, pos), all.at(++i)});
    } else if (line.startsWith("+CMGR:")) {
      out.append({-1, all.at(++i)});
    }
  }
  return out;
}
