#pragma once
// The modem log file of the options row (the first row of RB_OPTIONS), read once per run on
// the run's thread, on a transaction of its own. Empty: no log, also when there is no row.
#include "smpp/SmppSettings.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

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

// The ranges the stored numbers are taken in; the sub-page's boxes offer the same.
namespace smppLimits {
constexpr int maxTon = 6;  // the TONs SMPP 3.4 defines
constexpr int maxNpi = 18; // the NPIs SMPP 3.4 defines
constexpr int maxWindow = 256;
constexpr int maxPerSecond = 100000;
constexpr int maxEnquireSeconds = 3600;
} // namespace smppLimits

// The SMPP columns, in the order the options row holds them.
extern const QStringList smppColumns;
// The account from the values of a row's SMPP columns, by the rules of readSmppSettings.
SmppSettings smppSettingsOf(const std::function<QVariant(const QString &)> &column);
// What each SMPP column stores for the account; empty texts are stored as NULL.
QList<std::pair<QString, QVariant>> smppColumnValues(const SmppSettings &settings);
