#pragma once
// The refresh pass of the modem channel: the status reports waiting in the modem (stored on
// the SIM or in its report memory, or sent to the link since it opened) are matched to the
// parts the journal records as accepted, by message reference and number. A recipient whose
// parts are all delivered gets SEND 3 (while its contact row still says sent) and the
// delivered state in the journal; one the network gave up on gets the undelivered state.
//
// A run over several modems leaves each part's report on the modem that sent it, so every
// modem of the list is read; a modem that does not open or answer is named in the outcome
// and the others are still read.
#include "dispatch/DeliveryRefresh.h"
#include "gsm/StatusReport.h"

#include <QList>

#include <atomic>
#include <functional>

class Attachment;
class TSendSMS;

class ModemReportRefresh {
public:
  explicit ModemReportRefresh(Attachment &connection) : connection_(connection) {}

  // No further modem is opened once stop is true (the program is closing).
  void setStopFlag(const std::atomic<bool> *stop) { stop_ = stop; }

  // Reads and deletes the reports on every modem of ports (COM numbers; 0 the automatic
  // search, which passes over the ports of the list; negative numbers and repeats are left
  // out). The modems are opened only when some recipient waits for a report. asked counts
  // the recipients waiting for reports, marked those delivered; a database error ends the
  // pass, keeping what was committed.
  DeliveryRefresh::Outcome run(const QList<int> &ports);
  // The same over one link already open.
  DeliveryRefresh::Outcome run(TSendSMS &link);

private:
  using ReadReports = std::function<QList<StatusReport>(DeliveryRefresh::Outcome &)>;
  DeliveryRefresh::Outcome settle(const ReadReports &read);
  QList<StatusReport> readPorts(const QList<int> &ports, DeliveryRefresh::Outcome &outcome) const;
  bool stopped() const { return stop_ && *stop_; }

  Attachment &connection_;
  const std::atomic<bool> *stop_ = nullptr;
};
