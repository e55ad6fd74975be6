#pragma once
// The modem channel: one TSendSMS link for the whole run, each message submitted as one or
// more PDUs. The port is held from open() to close().
#include "dispatch/OneAtATimeChannel.h"

#include <memory>
#include <mutex>

class TSendSMS;

class ModemChannel : public OneAtATimeChannel {
public:
  ModemChannel();
  ~ModemChannel() override;

  Kind kind() const override { return Kind::Modem; }
  // portNumber 0 searches COM1..COM30.
  int open(int portNumber, const QString &logFile) override;
  // Wakes the link's wait for the modem: the message in hand is cut short.
  void interrupt() override;
  void close() override;
  QString portName() const override;
  QList<StatusReport> takeStatusReports() override;

private:
  SendOutcome send(const TRecSMS &message, const RecipientInputs &inputs) override;
  bool cutShort(const SendOutcome &outcome) const override;

  std::mutex linkMutex_; // interrupt() comes from another thread
  std::unique_ptr<TSendSMS> link_;
  bool reportsRouted_ = false;     // AT+CNMI was sent on this link
  QList<StatusReport> reports_;    // came with the answers, not yet taken (under linkMutex_)
};
