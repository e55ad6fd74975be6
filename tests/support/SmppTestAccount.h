#pragma once
// The account the SMPP tests bind with at the local SMSC, and session timings short enough
// for a test to see a reconnect or an unbind end.
#include "support/LocalSmsc.h"

#include "smpp/SmppSessionTimings.h"
#include "smpp/SmppSettings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <chrono>

namespace smpp_test {

// A scenario whose SMSC knows the account "brisk" / "secret".
inline QJsonObject withAccount(QJsonObject scenario = {}) {
  scenario["accounts"] = QJsonArray{QJsonObject{{"system_id", "brisk"}, {"password", "secret"}}};
  return scenario;
}

inline SmppSettings accountAt(const LocalSmsc &smsc, int window = 10) {
  SmppSettings account;
  account.host = smsc.host();
  account.port = smsc.port();
  account.systemId = QStringLiteral("brisk");
  account.password = QStringLiteral("secret");
  account.sourceAddress = QStringLiteral("Brisk");
  account.window = window;
  return account;
}

inline SmppSessionTimings quick() {
  using namespace std::chrono_literals;
  SmppSessionTimings timings;
  timings.connect = 5000ms;
  timings.response = 5000ms;
  timings.reconnect = {20ms, 20ms, 20ms};
  timings.throttle = {20ms, 200ms};
  timings.unbind = 1000ms;
  return timings;
}

// Every field of an account, for a comparison that names the field that differs.
inline QStringList fieldsOf(const SmppSettings &s) {
  return {s.host,
          QString::number(s.port),
          s.systemId,
          s.password,
          s.systemType,
          s.sourceAddress,
          QString::number(s.sourceTon),
          QString::number(s.sourceNpi),
          s.bind == SmppSettings::Bind::Transmitter ? "transmitter" : "transceiver",
          QString::number(s.window),
          QString::number(s.maxPerSecond),
          QString::number(s.enquireLinkSeconds),
          s.tls ? "tls" : "plain",
          s.reports ? "reports" : "no reports"};
}

} // namespace smpp_test
