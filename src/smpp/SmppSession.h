#pragma once
// One bound SMPP 3.4 session with the SMSC, driven from one thread by pump(): parts queued by
// send() leave as submit_sm with up to `window` of them unanswered at once, their answers
// matched by sequence number in whatever order they come, and never faster than the account's
// cap. A throttling or queue-full answer slows the pace and the same part is sent again later.
// The SMSC's enquire_link, unbind and deliver_sm are answered (the receipts kept for
// takeReceipts()); a quiet link is checked with enquire_link. A dropped connection is made
// again with back-off; its parts in flight are reported unknown and never sent again.
#include "smpp/DeliveryReceipt.h"
#include "smpp/MessageFields.h"
#include "smpp/Pdu.h"
#include "smpp/SmppPace.h"
#include "smpp/SmppSessionEvents.h"
#include "smpp/SmppSessionTimings.h"
#include "smpp/SmppSettings.h"
#include "smpp/SmppWakeUp.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <unordered_map>

class SmppSocket;

class SmppSession {
public:
  explicit SmppSession(SmppSettings account, SmppSessionTimings timings = {});
  ~SmppSession();
  SmppSession(const SmppSession &) = delete;
  SmppSession &operator=(const SmppSession &) = delete;

  // Connects and binds. Throws SmppError: "The SMSC at host:port refused the bind:
  // ESME_RINVPASWD (invalid password)", or the connection's failure; SmppInterrupted when a
  // wake or a stop comes first or meanwhile.
  void open();
  // Queues a part; it leaves at a later pump(). Throws SmppError when the part cannot be
  // packed (an address too long, a text over 254 octets).
  void send(quint64 tag, const smpp::MessageFields &part);
  // Takes the queued parts whose tags are listed back out (their message is settled).
  void withdraw(const QList<quint64> &tags);
  // Sends, reads and answers for at most `wait`; returns as soon as something came, or at
  // once after wake().
  SmppSessionEvents pump(std::chrono::milliseconds wait);
  // From any thread: the pump going on, or the next one, returns at once.
  void wake();
  // From any thread: as wake(), and a link that is down is not made again.
  void stop();
  // Unbinds (waiting a little for the answer) and disconnects; the queue is dropped.
  void close();

  QList<DeliveryReceipt> takeReceipts();
  bool isBound() const { return socket_ != nullptr; }
  // Given up after a drop: nothing more is sent.
  bool isLost() const { return lost_; }
  int outstanding() const { return int(inFlight_.size()); }
  int queued() const { return int(queue_.size()); }
  // The tags of the parts in flight now.
  QList<quint64> inFlightTags() const;
  // The pace in force after complaints of the SMSC (0: none).
  int paceLimit() const { return pace_.limit(); }

private:
  using Clock = std::chrono::steady_clock;
  struct Part {
    quint64 tag = 0;
    QByteArray pdu; // submit_sm, its sequence number written in as it leaves
  };
  struct Sent {
    Part part;
    Clock::time_point at;
  };

  QString where() const;
  quint32 nextSequence();
  void connectAndBind(Clock::time_point now);
  void drop(SmppSessionEvents &events, Clock::time_point now);
  void tryReconnect(SmppSessionEvents &events, Clock::time_point now);
  void giveUp(SmppSessionEvents &events, const QString &why);
  void sendWhatMay(Clock::time_point now);
  void write(const smpp::Pdu &pdu, Clock::time_point now);
  void handle(const smpp::Pdu &pdu, SmppSessionEvents &events, Clock::time_point now);
  // Handles the whole PDUs read so far. Throws SmppError when the stream is broken.
  void handleInput(SmppSessionEvents &events, Clock::time_point now);
  void answerPart(const smpp::Pdu &pdu, SmppSessionEvents &events, Clock::time_point now);
  // Waits for one PDU (bind and unbind answers); a deliver_sm or enquire_link meanwhile is answered.
  smpp::Pdu awaitResponse(quint32 sequence, Clock::time_point deadline);
  Clock::time_point nextDeadline(Clock::time_point now, Clock::time_point pumpEnd);
  std::chrono::milliseconds enquireInterval() const;

  SmppSettings account_;
  SmppSessionTimings timings_;
  SmppWakeUp wake_;
  std::atomic<bool> stopped_{false};
  std::unique_ptr<SmppSocket> socket_;
  QByteArray input_;
  QByteArray output_;
  quint32 sequence_ = 0;
  std::deque<Part> queue_;
  std::unordered_map<quint32, Sent> inFlight_; // by sequence number
  SmppPace pace_;
  Clock::time_point lastHeard_{};
  quint32 enquireSequence_ = 0; // an enquire_link of ours waiting for its answer
  Clock::time_point enquireSent_{};
  bool lost_ = false;      // given up: nothing more is sent
  int reconnectTries_ = 0; // since the last drop
  Clock::time_point reconnectAt_{};
  QString dropReason_;
  QList<DeliveryReceipt> receipts_;
};
