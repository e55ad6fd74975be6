#pragma once
// One mass dispatch, from the window's state to the contact rows and the run journal: the
// recipients' query, the channel the sending page chose, the reset of the recipients'
// status, and the messages made as the run goes and sent through SendLoop, with their
// committed outcomes and result lines. The worker thread calls perform() once per wake-up;
// tests call it directly.
//
// Every recipient is committed in flight before its message leaves and its outcome is
// committed after, so whatever moment the program dies at, the journal tells which
// recipients may have got a message (see RunJournal). A run is a new one (the start button,
// the timer), or takes up an ended run again: its recipients never tried (continue), or the
// refused ones of a run, sent again as a new run.
//
// Recipients whose number is on the opt-out list are recorded opted out, never sent; the
// quiet hours hold the messages back outside the sending window (see SendLoop).
//
// A run ends after the last message, at a stop request (the messages in the air get half a
// second to come back; the rest are recorded unknown), when the modem link is not ready,
// when the gateway or the modem stops answering (a message that may have gone out is
// recorded unknown, and the rest are left for continuing), or at a database error. Every end
// shows the end of the run; an error is then thrown on to the caller, who reports it. An
// error while the recipients are read ends the run before it is shown at all.
#include "dispatch/DispatchChannel.h"
#include "dispatch/DispatchWindow.h"
#include "dispatch/SendLoop.h"
#include "dispatch/StopSignal.h"
#include "dispatch/journal/JournalRun.h"
#include "smpp/SmppSettings.h"

#include <QDateTime>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class Attachment;
class BusyPointer;
class ReceiptWatch;

// Makes the channel of each run.
struct DispatchChannels {
  std::function<std::unique_ptr<DispatchChannel>()> gateway;
  std::function<std::unique_ptr<DispatchChannel>()> modem;
  // The SMPP account as the options row holds it when the run opens the channel.
  std::function<std::unique_ptr<DispatchChannel>(const SmppSettings &)> smpp;

  // The gateway of the settings file with the client's time limits, the modem links and the
  // SMPP session.
  static DispatchChannels standard();
};

// What the next run does.
struct RunRequest {
  enum class Kind {
    New,          // the window's template, scope and filter
    Continue,     // run's recipients never tried, and its unknown ones as chosen
    RetryRefused, // a new run to run's refused recipients, with its template
  };
  Kind kind = Kind::New;
  qint32 run = 0;
  journal::UnknownChoice unknown = journal::UnknownChoice::Leave;
};

class DispatchRun {
public:
  using Clock = std::function<QDateTime()>;
  using Pause = std::function<void(std::chrono::milliseconds)>;

  DispatchRun(Attachment &db, DispatchWindow &window,
              DispatchChannels channels = DispatchChannels::standard());
  ~DispatchRun();

  // What the next perform() does (a new run unless told otherwise); set while no run goes.
  void setRequest(const RunRequest &request);
  // One whole run on the calling thread; the request is then back to a new run.
  void perform();

  // From any thread: the run stops now; a pause and a wait for the channel end at once.
  void requestStop();
  bool stopRequested() const { return stop_.requested(); }
  // Before a new run starts: an earlier request belongs to the earlier run.
  void clearStop() { stop_.clear(); }

  // The date and time the outcomes are stamped with (default: now).
  void setClock(Clock clock) { clock_ = std::move(clock); }
  // How the pause after each message waits (default: on the stop signal).
  void setPause(Pause pause) { pause_ = std::move(pause); }

  // Instead of the settings row's (tests and benchmarks).
  void setLimits(std::optional<SendingLimits> limits) { limits_ = limits; }
  // Off: numbers leave as stored, unchecked, duplicates too (the benchmark's baseline).
  void setNumberCheck(bool on) { numberCheck_ = on; }
  // Where a run over SMPP leaves its bound session to wait for the receipts still to come;
  // none: the session ends with the run, and the refresh collects them. A run stops the
  // watch going on before it starts: it may need the account.
  void setReceiptWatch(ReceiptWatch *watch) { watch_ = watch; }

  // The state of the last run, as the end of the run leaves it.
  int MessageCount() const { return messageCount_; }
  int PortError() const { return portError_; }
  // The journal key of the last run (0 before any was recorded).
  qint32 lastRun() const { return lastRun_; }

private:
  struct Plan;
  Plan plan(const RunRequest &request, const RunInputs &inputs);
  void send(Plan &plan, const RunInputs &inputs, BusyPointer &busy);
  std::unique_ptr<DispatchChannel> channelFor(int index, const SmppSettings &smpp) const;
  void setCurrentChannel(DispatchChannel *channel);

  Attachment &db_;
  DispatchWindow &window_;
  DispatchChannels channels_;
  StopSignal stop_;
  std::mutex channelMutex_;
  DispatchChannel *currentChannel_ = nullptr; // the channel a stop must wake
  std::optional<SendingLimits> limits_;
  bool numberCheck_ = true;
  ReceiptWatch *watch_ = nullptr;
  Clock clock_;
  Pause pause_;
  std::mutex requestMutex_;
  RunRequest request_;
  std::atomic<int> messageCount_{0};
  std::atomic<int> portError_{0};
  std::atomic<qint32> lastRun_{0};
};
