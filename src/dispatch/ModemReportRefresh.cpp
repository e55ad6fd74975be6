#include "dispatch/ModemReportRefresh.h"

#include "data/DatabaseError.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "dispatch/journal/JournalStates.h"
#include "dispatch/journal/ModemReferences.h"
#include "gsm/DeliveryMatcher.h"
#include "gsm/TSendSMS.h"

#include <QDateTime>
#include <QHash>

#include <memory>
#include <utility>
#include <vector>

using journal::ItemState;

namespace {

// Accepted by the modem with references, not yet settled, and the contact still marked sent.
// Older runs first: a contact's newest message is the one its reports are matched to.
const QString selectPending =
    QStringLiteral("SELECT I.RUNID, I.CONTACTID, I.PHONE, I.MODEMREFS\nFROM CONTACTS C\n"
                   "JOIN DISPATCH_ITEMS I ON I.CONTACTID = C.ID\n"
                   "JOIN DISPATCH_RUNS R ON R.ID = I.RUNID\n"
                   "WHERE C.SEND = 1 AND I.STATE = %1 AND I.MODEMREFS IS NOT NULL AND R.CHANNEL = 1\n"
                   "ORDER BY I.RUNID, I.CONTACTID")
        .arg(int(ItemState::Accepted));
const QString markContact = QStringLiteral("UPDATE CONTACTS\nSET SEND = 3\nWHERE ID = :ID AND SEND = 1");
const QString markItem = QStringLiteral("UPDATE DISPATCH_ITEMS\nSET STATE = :STATE, STAMP = :STAMP\n"
                                        "WHERE RUNID = :RUNID AND CONTACTID = :ID AND STATE = %1")
                             .arg(int(ItemState::Accepted));

// The reports stored on the link's modem, and those it sent since it opened.
QList<StatusReport> reportsOn(TSendSMS &link) {
  QList<StatusReport> reports = link.ReadStoredReports();
  reports.append(link.TakeStatusReports());
  return reports;
}

// Why a modem's reports stay where they are, as the operator reads it.
QString unread(const TSendSMS &link, int port) {
  const QString where =
      port == 0 ? QStringLiteral("The automatic search") : QStringLiteral("COM%1").arg(port);
  QString why;
  if (link.DeviceGone())
    why = link.GoneText();
  else if (link.LastError == link_error::SearchFailed)
    why = QStringLiteral("no modem answered");
  else if (link.LastError == link_error::NoAnswer)
    why = QStringLiteral("the modem did not answer");
  else
    why = QStringLiteral("the port did not open");
  return QStringLiteral("%1: %2; its status reports were not read").arg(where, why);
}

} // namespace

DeliveryRefresh::Outcome ModemReportRefresh::run(TSendSMS &link) {
  return settle([&link](DeliveryRefresh::Outcome &) { return reportsOn(link); });
}

DeliveryRefresh::Outcome ModemReportRefresh::run(const QList<int> &ports) {
  return settle([this, &ports](DeliveryRefresh::Outcome &outcome) { return readPorts(ports, outcome); });
}

QList<StatusReport> ModemReportRefresh::readPorts(const QList<int> &ports,
                                                  DeliveryRefresh::Outcome &outcome) const {
  // The ports of the list first, kept open while the search (if any) comes last, so that it
  // passes over them as a run's does.
  QList<int> order;
  for (const int port : ports)
    if (port > 0 && port <= 255 && !order.contains(port))
      order.append(port);
  if (ports.contains(0))
    order.append(0);
  std::vector<std::pair<int, std::unique_ptr<TSendSMS>>> links;
  for (const int port : order) {
    if (stopped()) {
      outcome.interrupted = true;
      break;
    }
    // A modem held by a run does not open: its reports wait for the next pass.
    auto link = std::make_unique<TSendSMS>(quint8(port), QString());
    if (link->LastError != link_error::None) {
      outcome.unreadModems.append(unread(*link, port));
      continue;
    }
    links.emplace_back(port, std::move(link));
  }
  QList<StatusReport> reports;
  for (auto &[port, link] : links) {
    reports.append(reportsOn(*link));
    if (link->DeviceGone())
      outcome.unreadModems.append(unread(*link, port == 0 ? link->PortNumber : port));
  }
  return reports;
}

DeliveryRefresh::Outcome ModemReportRefresh::settle(const ReadReports &read) {
  DeliveryRefresh::Outcome outcome;
  Transaction transaction(connection_, Transaction::Ending::Commit);
  try {
    DeliveryMatcher matcher;
    QHash<qint32, QVariant> runOf; // contact -> the run of its newest message
    {
      Query query(transaction, selectPending);
      query.open();
      while (query.fetch()) {
        const qint32 contact = query.value(1).toInt();
        runOf.insert(contact, query.value(0));
        matcher.expect(contact, query.value(2).toString(), modemReferences(query.value(3)));
      }
      transaction.commit();
    }
    outcome.asked = int(runOf.size());
    if (matcher.empty())
      return outcome;
    const QList<StatusReport> reports = read(outcome);
    Query contact(transaction, markContact);
    Query item(transaction, markItem);
    for (const StatusReport &report : reports) {
      const auto settled = matcher.take(report);
      if (!settled)
        continue;
      if (settled->delivered) {
        contact.setParam(QStringLiteral("ID"), settled->recipient);
        contact.execute();
        ++outcome.marked;
      }
      item.setParams({{"STATE", int(settled->delivered ? ItemState::Delivered : ItemState::Undelivered)},
                      {"STAMP", QDateTime::currentDateTime()},
                      {"RUNID", runOf.value(settled->recipient)},
                      {"ID", settled->recipient}});
      item.execute();
      transaction.commit();
    }
  } catch (const DatabaseErrorBase &e) {
    outcome.databaseError = e.text();
    try {
      transaction.rollback();
    } catch (const std::exception &) {
    }
  }
  return outcome;
}
