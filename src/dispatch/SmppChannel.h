#pragma once
// The SMPP channel: one bound session with the account's SMSC for the whole run, each message
// submitted as one submit_sm per part, up to the account's window of parts unanswered at once.
// A recipient's outcome comes when every part is answered: accepted when all are, refused
// with the SMSC's command_status when one is. When the connection drops, the recipients with
// parts in the air are unknown and the run goes on over the session made again; when it cannot
// be made again, the run ends.
#include "dispatch/DispatchChannel.h"
#include "smpp/SmppSessionTimings.h"
#include "smpp/SmppSettings.h"

#include <QHash>
#include <QList>

#include <map>
#include <memory>
#include <mutex>

class SmppSession;
struct SmppSessionEvents;

class SmppChannel : public DispatchChannel {
public:
  explicit SmppChannel(SmppSettings settings);
  SmppChannel(SmppSettings settings, SmppSessionTimings timings);
  ~SmppChannel() override;

  Kind kind() const override { return Kind::Smpp; }
  // Connects and binds; throws SmppError ("The SMSC at host:port refused the bind: ..."), or
  // SmppInterrupted when interrupt() came first or meanwhile.
  int open(int portNumber, const QString &logFile) override;
  int capacity() const override;
  void submit(const TRecSMS &message, const RecipientInputs &inputs) override;
  QList<ChannelResult> collect(std::chrono::milliseconds wait) override;
  int pending() const override { return int(recipients_.size() + ready_.size()); }
  void interrupt() override;
  AbandonedMessages abandon() override;
  void close() override;
  QList<DeliveryReceipt> takeReceipts() override;
  bool lost() const override { return !linkLost_.isEmpty(); }

private:
  struct Recipient {
    qint32 id = 0;
    QString phone;
    QList<quint64> tags;    // one per part, in order
    QStringList messageIds; // per part, empty until accepted
    int answered = 0;       // parts answered
    int sent = 0;           // parts that left (answered or in the air)
    quint32 refusal = 0;    // the first refusing command_status
  };

  void take(const SmppSessionEvents &events);
  void finish(qint32 id, SendOutcome outcome);
  SendOutcome outcomeOf(const Recipient &recipient) const;

  SmppSettings settings_;
  SmppSessionTimings timings_;
  std::mutex sessionMutex_; // interrupt() comes from another thread
  std::unique_ptr<SmppSession> session_;
  bool interrupted_ = false;               // under sessionMutex_: a stop that came before open()
  std::map<qint32, Recipient> recipients_; // by key: those whose outcome has not come
  QHash<quint64, qint32> partOwners_;      // by tag
  QList<ChannelResult> ready_;             // outcomes not yet collected
  quint64 nextTag_ = 1;
  quint8 reference_ = 0; // the concatenation reference of the next long text
  QString linkLost_;     // the session could not be made again: nothing more leaves
};
