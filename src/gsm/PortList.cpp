/*
 * Splits the operator's text into COM numbers, checking each word and keeping the first occurrence
 * of each port.
 */
#include "gsm/PortList.h"

#include <QRegularExpression>

QList<int> readPortList(const QString &text) {
  static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
  static const QRegularExpression item(QStringLiteral("^(?:COM)?(\\d{1,3})$"),
                                       QRegularExpression::CaseInsensitiveOption);
  QList<int> ports;
  for (const QString &word : text.split(separators, Qt::SkipEmptyParts)) {
    const QRegularExpressionMatch match = item.match(word);
    // A word that does not match gives 0, so one range test rejects both bad words and numbers
    // such as "COM0" or "300".
    const int port = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (port < 1 || port > 255)
      throw PortListError(QStringLiteral("Not a serial port: \"%1\" (write COM5 or 5)").arg(word));
    // "5 COM5" gives just [5].
    if (!ports.contains(port))
      ports.append(port);
  }
  return ports;
}
