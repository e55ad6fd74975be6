#pragma once
// The refresh pass of the modem channel: the status reports waiting in the modem (stored on
// the SIM or in its report memory, or sent to the link since it opened) are matched to the
// parts the journal records as accepted, by message reference and number. A recipient whose
// parts are all delivered gets SEND 3 (while its contact row still says sent) and the
// delivered state in the journal; one the network gave up on gets the undelivered state.
#include "dispatch/DeliveryRefresh.h"

class Attachment;
class TSendSMS;

class ModemReportRefresh {
public:
  explicit ModemReportRefresh(Attachment &connection) : connection_(connection) {}

  // Reads and deletes the reports on the link's modem. asked counts the recipients waiting
  // for reports, marked those delivered; a database error ends the pass, keeping what was
  // committed.
  DeliveryRefresh::Outcome run(TSendSMS &link);

private:
  Attachment &connection_;
};
