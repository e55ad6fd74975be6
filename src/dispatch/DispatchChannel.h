#pragma once
// One way of sending a run's messages: the gateway, the modem or an SMPP account. A channel is opened once
// per run. The run hands it messages and collects their outcomes as they come: the gateway keeps many
// requests in the air at once, the modem sends one message at a time.
#include "common/MasNameValue.h"
#include "dispatch/DispatchWindow.h"
#include "gsm/StatusReport.h"
#include "smpp/DeliveryReceipt.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>

struct SendOutcome {
  // Whether the channel can say what became of the message.
  enum class Reach {
    Answered,  // accepted or refused, as the gateway or the modem said
    NeverLeft, // the gateway or the modem could not be reached: nothing went out
    NoAnswer,  // it went out, but no answer came: it may or may not have been accepted
  };
  Reach reach = Reach::Answered;
  bool accepted = false;
  qint32 parts = 0;       // PARTSEND
  qint32 error = 0;       // FERROR
  QVariant messageId;     // IDMESSAGE (gateway only); NULL when not accepted
  QList<int> references;  // the modem's message reference of each part accepted (MODEMREFS)
  QStringList messageIds; // the SMSC's message id of each part accepted (SMPP)
  QString phone;          // the number the result line names
  QString answer;         // what the result line gives as the operator's answer on failure
  QString port;           // the modem's port that sent it, when the run has several ("COMn")
  // Its modem went (NoAnswer) but others are still there: recorded unknown, the run goes on.
  bool othersGoOn = false;
};

// The outcome of one message handed to a channel.
struct ChannelResult {
  qint32 id = 0; // the recipient's key (TRecSMS::Id)
  SendOutcome outcome;
};

// What was still in hand when a run dropped its messages.
struct AbandonedMessages {
  QList<qint32> unknown; // their requests were under way: they may have gone out
  QList<qint32> notSent; // handed over but never started
};

class DispatchChannel {
public:
  enum class Kind { Gateway, Modem, Smpp };

  virtual ~DispatchChannel() = default;
  virtual Kind kind() const = 0;
  // Makes the channel ready: 0, or the link's error code when it is not (nothing is sent).
  virtual int open(int portNumber, const QString &logFile) = 0;
  // How many messages the channel can have in the air at once.
  virtual int capacity() const = 0;
  // Hands a message over: it leaves now or at the next collect().
  virtual void submit(const TRecSMS &message, const RecipientInputs &inputs) = 0;
  // Waits at most `wait` for the outcomes of messages handed over, and returns those that
  // came, in the order they came (none when the wait ran out). Returns at once after
  // interrupt().
  virtual QList<ChannelResult> collect(std::chrono::milliseconds wait) = 0;
  // Messages handed over whose outcome has not been collected yet.
  virtual int pending() const = 0;
  // From any thread: the collect() going on, or the next one, returns at once; a wait for
  // the modem's answer ends too.
  virtual void interrupt() = 0;
  // Drops every message still in hand.
  virtual AbandonedMessages abandon() = 0;
  // Releases what open() took; also done on destruction.
  virtual void close() = 0;
  // The port a modem channel opened ("COMn", the one found when it searched); empty otherwise.
  virtual QString portName() const { return {}; }
  // The status reports the network sent since the last call (the modem only).
  virtual QList<StatusReport> takeStatusReports() { return {}; }
  // The delivery receipts the SMSC pushed since the last call (SMPP only).
  virtual QList<DeliveryReceipt> takeReceipts() { return {}; }
  // The link is gone for good and nothing more can come over it (the SMPP session could not
  // be made again).
  virtual bool lost() const { return false; }
};
