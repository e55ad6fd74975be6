#pragma once
// The sending of one run: messages made a batch at a time from the recipients' query, handed
// to the channel up to the messages-in-flight limit and the rate cap, and their outcomes
// recorded as they come back, in the order they come.
//
// What the journal promises holds at every moment: a batch is committed in flight before any
// of it leaves, so after a crash the unknown recipients are at most those in the air. The
// outcomes that came are committed together with the next batch's in-flight marks, at least
// every 100 ms, and a line shows only once its outcome is committed (the window gets the
// committed lines every 100 ms or so).
//
// A stop lets the messages in the air come back for half a second, then drops the rest:
// their outcome is unknown and the journal says so at the run's end.
//
// A recipient whose number is on the opt-out list is recorded opted out as its batch is
// taken, and never handed to the channel. Outside the sending window of the quiet hours no
// message leaves: the messages in the air come back, then the loop waits (through the
// pause, so a stop ends the wait at once) until the window opens.
#include "data/QuietHours.h"
#include "data/SendingLimits.h"
#include "dispatch/DispatchChannel.h"
#include "dispatch/DispatchWindow.h"
#include "dispatch/RateCap.h"
#include "gsm/DeliveryMatcher.h"
#include "numbers/OptOutList.h"
#include "smpp/ReceiptMatcher.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <chrono>
#include <functional>

class MessageStream;
class RecipientNumbers;
class RunRecorder;
class StopSignal;

class SendLoop {
public:
  using Clock = std::function<QDateTime()>;
  using Pause = std::function<void(std::chrono::milliseconds)>;

  enum class End {
    Complete,    // every message tried
    Stopped,     // a stop request
    ChannelLost, // the gateway or the modem stopped answering; see channelLost()
  };

  struct Parts {
    DispatchChannel &channel;
    RunRecorder &recorder;
    MessageStream &messages;
    DispatchWindow &window;
    StopSignal &stop;
    Clock clock;                         // the outcomes' time stamps
    Pause pause;                         // the pause after a message when GSMTIME asks for one, and the wait
                                         // for the sending window
    const OptOutList *optOuts = nullptr; // none: nobody is left out
    QuietHours quietHours = {};
    // Checks each number before its message leaves; none: numbers leave as stored.
    RecipientNumbers *numbers = nullptr;
  };

  SendLoop(Parts parts, SendingLimits limits, RunCounts &counts);

  End run();

  // Marked in flight and never sent: back to waiting at the run's end.
  const QList<qint32> &notSent() const { return notSent_; }
  // Marked in flight and dropped at a stop: unknown at the run's end. Exact once run() has
  // returned normally.
  const QList<qint32> &stillInFlight() const { return stillInFlight_; }
  // Why the channel was given up, for the end of the run.
  const QString &channelLost() const { return channelLost_; }
  // The SMSC's accepted parts whose receipts have not all come: what a receipt watch takes on
  // once the run has ended.
  smpp::ReceiptMatcher takeAwaitedReceipts() { return std::move(receipts_); }
  // After run(): the final receipts that came during the run and settled none of its
  // recipients (each tried once more, now that every outcome is in): receipts of earlier
  // runs' messages, for the journal to place.
  QList<DeliveryReceipt> takeUnplacedReceipts();

  // How long a stop waits for the messages in the air before it drops them.
  static constexpr std::chrono::milliseconds stopGrace{500};
  // The longest an outcome waits for its commit.
  static constexpr std::chrono::milliseconds commitEvery{100};
  // How often the window gets the committed lines while many messages are in the air.
  static constexpr std::chrono::milliseconds showEvery{100};

private:
  using Steady = std::chrono::steady_clock;

  int limit() const;
  bool mayRefill(Steady::time_point now);
  TMasSMS takeBatch(Steady::time_point now);
  enum class Show { WhenDue, Now };
  void commitAndShow(const TMasSMS &batch, Show show = Show::WhenDue);
  // Hands the window the committed lines, with the counts.
  void showNow();
  // On the way out on an error: the messages of the lines held did go out, so their lines
  // show too, though their outcomes could not be committed.
  void showEverything();
  void handOver(const TMasSMS &batch);
  void take(const QList<ChannelResult> &results);
  // Records the recipients the status reports and receipts that came have settled.
  void settleDeliveries();
  std::chrono::milliseconds collectWait(Steady::time_point now);
  End stopNow();
  void waitForRate();
  // Whether the quiet hours let a message leave now.
  bool windowOpen() const;
  void waitForWindow();
  void holdLine(const QString &line);
  // Whether the recipient's number lets its message leave: it then carries the number in
  // the channel's form; if not, its outcome is recorded and its line held.
  bool numberLetsGo(TRecSMS &message, const QDateTime &stamp);

  Parts parts_;
  SendingLimits limits_;
  RunCounts &counts_;
  RateCap rate_;
  QHash<qint32, TRecSMS> inFlight_;
  QStringList heldLines_;      // outcomes recorded, not yet committed
  QStringList committedLines_; // committed, not yet shown
  Steady::time_point lastShown_{};
  Steady::time_point heldSince_{}; // when the first of them came
  int pause_ = 0;                  // GSMTIME as the last commit read it
  bool exhausted_ = false;         // the query has no more recipients
  QList<qint32> notSent_;
  QList<qint32> stillInFlight_;
  QString channelLost_;
  // The modem's accepted parts waiting for their status reports.
  DeliveryMatcher deliveries_;
  // The SMSC's accepted parts waiting for their delivery receipts.
  smpp::ReceiptMatcher receipts_;
  // Receipts that came before their recipient's outcome (a long text's first part is
  // reported before its last part is answered): tried again as outcomes come.
  struct EarlyReceipt {
    DeliveryReceipt receipt;
    int triesLeft = 0;
  };
  QList<EarlyReceipt> earlyReceipts_;
  QList<DeliveryReceipt> unplaced_; // tried in vain, or more than could be kept

  bool newlyExpected_ = false; // receipts expected since the early ones were last tried
};
