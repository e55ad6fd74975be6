#pragma once
// Matches the network's status reports to the parts sent: a report names the message
// reference the modem gave the part and the recipient's number. A recipient is settled when
// the reports of all its parts say delivered, or one says the network gave up.
#include "gsm/StatusReport.h"

#include <QList>
#include <QString>

#include <optional>

class DeliveryMatcher {
public:
  struct Settled {
    qint32 recipient = 0;
    bool delivered = false;
    int status = 0; // TP-ST of the report that settled it
  };

  // The parts of one recipient's message, by the references the modem answered. A recipient
  // expected again (a new run) replaces what was expected of it before.
  void expect(qint32 recipient, const QString &number, const QList<int> &references);
  // The recipient this report settles; none when the report is about a part not expected
  // (an unknown reference or number, a part already reported), says the network is still
  // trying, or leaves parts of the message unreported.
  std::optional<Settled> take(const StatusReport &report);
  bool empty() const { return expected_.isEmpty(); }

  // Both name the same subscriber: equal digits, or the same last ten digits (the network may
  // give a national form of the number dialled).
  static bool sameNumber(const QString &a, const QString &b);

private:
  struct Expected {
    qint32 recipient = 0;
    QString number;
    QList<int> waiting; // references not yet reported delivered
  };
  QList<Expected> expected_; // oldest first: a reused reference belongs to the newest
};
