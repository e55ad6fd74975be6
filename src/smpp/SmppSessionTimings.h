#pragma once
// The session's waits and retries. The defaults suit an SMSC across the internet; the tests
// shorten them.
#include "smpp/SmppPace.h"

#include <QList>
#include <QString>

#include <chrono>

struct SmppSessionTimings {
  std::chrono::milliseconds connect{10000}; // to connect, and again for the bind's answer
  // A submit_sm or enquire_link unanswered this long: the link is taken as dead.
  std::chrono::milliseconds response{30000};
  // The wait before each try to connect again after a drop; the tries end with the list.
  QList<std::chrono::milliseconds> reconnect{std::chrono::milliseconds(1000), std::chrono::milliseconds(3000),
                                             std::chrono::milliseconds(10000)};
  // 0: the account's enquire_link interval.
  std::chrono::milliseconds enquireLink{0};
  SmppPace::Backoff throttle;
  std::chrono::milliseconds unbind{2000}; // how long close() waits for unbind_resp
  QString caFile;                         // TLS: empty trusts the system's store
};
