/*
 * Probes devices to list ports and keeps the index of the selected item. portNumber reads the
 * number back out of the item text, so items must keep the "COM" + n form. findModem runs a link
 * on port 0, shares a wake-up event with it, and reports the port the link ended on.
 */
#include "gsm/PortChoice.h"
#include "gsm/PortMap.h"
#include "gsm/SerialPort.h"
#include "gsm/TSendSMS.h"
#include "gsm/WakeUpEvent.h"

QList<int> GetListPorts(std::stop_token stop) {
  QList<int> present;
  const QStringList paths = port_map::devicePaths();
  // COM n's path sits at index n - 1; an empty path means no device for that number.
  for (int n = port_map::kFirstPort; n <= int(paths.size()); ++n) {
    if (stop.stop_requested())
      throw SilentAbort();
    if (paths.at(n - 1).isEmpty())
      continue;
    try {
      // Opening succeeds only with the exclusive lock; the port closes again when probe leaves the
      // scope.
      SerialPort probe(paths.at(n - 1));
      present.append(n);
    } catch (const SerialError &) {
      // absent, or held by someone else
    }
  }
  return present;
}

void PortChoice::rebuild(const QString &autoText, const QList<int> &present) {
  items_ = {autoText};
  for (int n : present)
    items_.append(QStringLiteral("COM%1").arg(n));
  current_ = kAutoItem;
}

void PortChoice::automaticOnly(const QString &autoText) {
  items_ = {autoText};
  current_ = kAutoItem;
}

void PortChoice::select(int index) {
  current_ = (index >= 0 && index < items_.size()) ? index : kNoSelection;
}

int PortChoice::portNumber() const {
  if (current_ == kAutoItem)
    return 0;
  if (current_ == kNoSelection)
    return kNoSelection;
  // mid(3) drops "COM": "COM12" gives 12.
  return items_.at(current_).mid(3).toInt();
}

void PortChoice::selectPort(int n) {
  // Searching from 1 skips the automatic item; a miss returns -1, which is kNoSelection.
  current_ = int(items_.indexOf(QStringLiteral("COM%1").arg(n), 1));
}

int PortChoice::search(const QString &logFileName, const QString &notFoundText) {
  const int found = findModem(logFileName, notFoundText);
  selectPort(found);
  return found;
}

int PortChoice::findModem(const QString &logFileName, const QString &notFoundText, std::stop_token stop) {
  const auto wakeUp = std::make_shared<WakeUpEvent>();
  // The lambda holds its own share of the event, so raising it stays valid; the callback is
  // unregistered when findModem returns.
  const std::stop_callback interrupt(stop, [wakeUp] { wakeUp->raise(); });
  // The port is closed before this returns, so the caller may list it at once.
  TSendSMS link(0, logFileName, wakeUp);
  // A stop is checked before the link's error, so a stopped search ends in SilentAbort and not
  // ModemSearchError.
  if (stop.stop_requested())
    throw SilentAbort();
  if (link.LastError != link_error::None)
    throw ModemSearchError(notFoundText + QStringLiteral("\r\nError code: %1").arg(link.LastError));
  return link.PortNumber;
}
