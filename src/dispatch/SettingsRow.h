#pragma once
// The modem log file of the options row (the first row of RB_OPTIONS), read once per run on
// the run's thread, on a transaction of its own. Empty: no log, also when there is no row.
#include "smpp/SmppSettings.h"

#include <QString>

class Attachment;

QString readLogFile(Attachment &db);

// How a run reads its recipients' numbers (columns COUNTRY and PHONEFORM).
struct NumberRules {
  QString country;          // a region code; empty: the system's locale, else RU
  bool gatewayE164 = false; // the gateway gets the E.164 form, not the number as stored
};
NumberRules readNumberRules(Attachment &db);

// The SMPP account of the options row (columns SMPP*). A NULL column, a value out of its
// range, or no row at all gives the default of SmppSettings.
SmppSettings readSmppSettings(Attachment &db);
