#include "dispatch/ModemChannel.h"

#include "gsm/TSendSMS.h"

#include <utility>

ModemChannel::ModemChannel() = default;

ModemChannel::~ModemChannel() = default;

int ModemChannel::open(int portNumber, const QString &logFile) {
  close();
  if (portNumber < 0 || portNumber > 255)
    return link_error::OpenFailed;
  auto link = std::make_unique<TSendSMS>(quint8(portNumber), logFile);
  if (link->LastError != link_error::None)
    return link->LastError; // the link closes its port as it goes
  std::lock_guard lock(linkMutex_);
  link_ = std::move(link);
  reportsRouted_ = false;
  return 0;
}

SendOutcome ModemChannel::send(const TRecSMS &message, const RecipientInputs &inputs) {
  SendOutcome outcome;
  if (!link_) {
    outcome.error = link_error::NoAnswer;
    outcome.phone = message.Phone;
    return outcome;
  }
  TSendSMS &link = *link_;
  link.MessageText = message.Text;
  link.DestNumber = message.Phone;
  link.Flash = inputs.flash;
  link.LongTexts = inputs.longTexts;
  link.StatusReports = inputs.statusReports;
  if (inputs.statusReports && !reportsRouted_) {
    // A modem that keeps its reports to itself still gets TP-SRR: a refresh reads them.
    link.RouteStatusReports();
    reportsRouted_ = true;
  }
  // A refusal without an answer of its own (a text too long) must not show the answer that
  // another recipient's refusal left behind.
  link.ErrorAnswer.clear();
  outcome.accepted = link.Send();
  outcome.parts = link.PartsSent;
  outcome.error = outcome.accepted ? 0 : link.LastError;
  outcome.phone = link.DestNumber;
  outcome.references = link.MessageReferences;
  if (inputs.statusReports && !link.DeviceGone() && !link.Interrupted()) {
    QList<StatusReport> reports = link.TakeStatusReports();
    std::lock_guard lock(linkMutex_);
    reports_.append(reports);
  }
  if (!outcome.accepted)
    outcome.answer = link.RefusalText();
  // A message that may have gone out is never booked refused: it is left unknown, and a
  // device that is gone or silent ends the run, naming the port.
  if (outcome.error == link_error::Interrupted)
    outcome.reach = link.PduWritten ? SendOutcome::Reach::NoAnswer : SendOutcome::Reach::NeverLeft;
  else if (link.DeviceGone() || link.Unanswered) {
    outcome.reach = link.PduWritten ? SendOutcome::Reach::NoAnswer : SendOutcome::Reach::NeverLeft;
    outcome.error = link_error::NoAnswer; // the modem never said: not a refusal
  }
  return outcome;
}

void ModemChannel::interrupt() {
  std::lock_guard lock(linkMutex_);
  if (link_)
    link_->interrupt();
}

bool ModemChannel::cutShort(const SendOutcome &outcome) const {
  return !outcome.accepted && outcome.error == link_error::Interrupted;
}

QList<StatusReport> ModemChannel::takeStatusReports() {
  std::lock_guard lock(linkMutex_);
  return std::exchange(reports_, {});
}

QString ModemChannel::portName() const {
  return link_ ? QStringLiteral("COM%1").arg(link_->PortNumber) : QString();
}

void ModemChannel::close() {
  std::lock_guard lock(linkMutex_);
  link_.reset();
}
