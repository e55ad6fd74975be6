#include "dispatch/SettingsRow.h"

#include "data/Query.h"
#include "data/Transaction.h"

QString readLogFile(Attachment &db) {
  Transaction transaction(db, Transaction::Ending::Commit);
  Query select(transaction, QStringLiteral("SELECT FIRST 1 LOGFILE\nFROM RB_OPTIONS"));
  select.execute();
  return select.row().isEmpty() ? QString() : select.value(0).toString();
}

NumberRules readNumberRules(Attachment &db) {
  Transaction transaction(db, Transaction::Ending::Commit);
  Query select(transaction, QStringLiteral("SELECT FIRST 1 COUNTRY, PHONEFORM\nFROM RB_OPTIONS"));
  select.execute();
  NumberRules rules;
  if (!select.row().isEmpty()) {
    rules.country = select.value(0).toString().trimmed();
    rules.gatewayE164 = select.value(1).toInt() == 1;
  }
  return rules;
}

namespace {
// A whole number of the row, kept only when it lies in [low, high].
void readInt(const QVariant &value, int low, int high, int &into) {
  if (value.isNull())
    return;
  bool ok = false;
  const int number = value.toInt(&ok);
  if (ok && number >= low && number <= high)
    into = number;
}
} // namespace

SmppSettings readSmppSettings(Attachment &db) {
  Transaction transaction(db, Transaction::Ending::Commit);
  Query select(transaction, QStringLiteral("SELECT FIRST 1 SMPPHOST, SMPPPORT, SMPPSYSID, SMPPPASS, SMPPSYSTYPE,\n"
                                           "  SMPPSOURCE, SMPPTON, SMPPNPI, SMPPBIND, SMPPWINDOW, SMPPRATE,\n"
                                           "  SMPPENQUIRE, SMPPTLS, SMPPREPORTS\n"
                                           "FROM RB_OPTIONS"));
  select.execute();
  SmppSettings settings;
  if (select.row().isEmpty())
    return settings;
  settings.host = select.value(0).toString().trimmed();
  readInt(select.value(1), 1, 65535, settings.port);
  settings.systemId = select.value(2).toString();
  settings.password = select.value(3).toString();
  settings.systemType = select.value(4).toString();
  settings.sourceAddress = select.value(5).toString().trimmed();
  readInt(select.value(6), 0, 6, settings.sourceTon);   // the TONs SMPP 3.4 defines
  readInt(select.value(7), 0, 18, settings.sourceNpi);  // the NPIs SMPP 3.4 defines
  if (const QVariant bind = select.value(8); !bind.isNull() && bind.toInt() == 0)
    settings.bind = SmppSettings::Bind::Transmitter;
  readInt(select.value(9), 1, 256, settings.window);
  readInt(select.value(10), 0, 1000000, settings.maxPerSecond);
  readInt(select.value(11), 1, 3600, settings.enquireLinkSeconds);
  settings.tls = select.value(12).toInt() == 1;
  settings.reports = select.value(13).toInt() == 1;
  return settings;
}
