#include "dispatch/DispatchRun.h"

#include "compose/FieldPlaceholders.h"
#include "compose/FormText.h"
#include "compose/MessageStream.h"
#include "compose/RecipientQuery.h"
#include "dispatch/GatewayChannel.h"
#include "dispatch/JournalReceipts.h"
#include "dispatch/ModemChannel.h"
#include "dispatch/ModemPool.h"
#include "dispatch/ReceiptWatch.h"
#include "dispatch/RecipientNumbers.h"
#include "dispatch/ResultLine.h"
#include "dispatch/SettingsRow.h"
#include "dispatch/SmppChannel.h"
#include "dispatch/journal/JournalQuery.h"
#include "dispatch/journal/JournalSql.h"
#include "dispatch/journal/RunJournal.h"
#include "dispatch/journal/RunRecorder.h"

#include "data/Query.h"
#include "data/QuietHours.h"
#include "data/Transaction.h"
#include "numbers/OptOutList.h"

#include <algorithm>
#include <exception>
#include <optional>

using journal::ItemState;
using journal::RunState;

// The busy pointer from the start of a run until the sending begins, and back to normal on
// every way out.
class BusyPointer {
public:
  explicit BusyPointer(DispatchWindow &window) : window_(window) { window_.setBusy(true); }
  ~BusyPointer() {
    try {
      release();
    } catch (...) {
    }
  }
  void release() {
    if (!busy_)
      return;
    busy_ = false;
    window_.setBusy(false);
  }

private:
  DispatchWindow &window_;
  bool busy_ = true;
};

// What one run sends, worked out before it is shown.
struct DispatchRun::Plan {
  JournalRun run;  // a new run's description, or the run taken up (with its key)
  QString columns; // of the recipients' query
  RunCounts counts;
  bool running = false;  // marked running in the journal, its end not yet recorded
  QList<qint32> notSent; // marked in flight, never sent
  QString channelLost;   // the gateway or the modem stopped answering
  // A new run's recipients: the contacts it selects.
  std::optional<RecipientQuery> recipients;

  // Records the end of a run marked running, keeping the error in hand as the one to
  // report; a run whose end cannot be recorded is found interrupted later.
  void endQuietly(Attachment &db, RunState state, const QDateTime &when) noexcept {
    try {
      if (running)
        RunJournal(db).end(run.id, state, when, notSent);
    } catch (...) {
    }
    running = false;
  }
};

namespace {

// How many contacts a query selects.
int countOf(Attachment &db, const RecipientQuery &recipients) {
  Transaction read(db, Transaction::Ending::Commit, Transaction::Access::ReadOnly);
  Query q(read, recipients.select(QStringLiteral("COUNT(*)")));
  q.execute();
  return q.value(0).toInt();
}

// A run's own recipients: those of its journal still waiting.
RecipientQuery waitingIn(qint32 run) {
  return RecipientQuery(RecipientScope{}, journal_sql::contactsIn(run, ItemState::Waiting));
}

} // namespace

DispatchChannels DispatchChannels::standard() {
  return {[] { return std::make_unique<GatewayChannel>(); }, [] { return std::make_unique<ModemChannel>(); },
          [](const SmppSettings &settings) { return std::make_unique<SmppChannel>(settings); }};
}

DispatchRun::DispatchRun(Attachment &db, DispatchWindow &window, DispatchChannels channels)
    : db_(db), window_(window), channels_(std::move(channels)),
      clock_([] { return QDateTime::currentDateTime(); }),
      pause_([this](std::chrono::milliseconds duration) { stop_.pause(duration); }) {}

DispatchRun::~DispatchRun() = default;

void DispatchRun::setRequest(const RunRequest &request) {
  std::lock_guard lock(requestMutex_);
  request_ = request;
}

void DispatchRun::requestStop() {
  stop_.request();
  std::lock_guard lock(channelMutex_);
  if (currentChannel_)
    currentChannel_->interrupt();
}

void DispatchRun::setCurrentChannel(DispatchChannel *channel) {
  std::lock_guard lock(channelMutex_);
  currentChannel_ = channel;
}

void DispatchRun::perform() {
  RunRequest request;
  {
    std::lock_guard lock(requestMutex_);
    std::swap(request, request_);
  }
  BusyPointer busy(window_);
  // The receipts of an earlier run wait at the SMSC for the refresh: this run may need the
  // account, and its rows are reset.
  if (watch_)
    watch_->stop();
  window_.reopenContacts();
  const RunInputs inputs = window_.runInputs();
  Plan run = plan(request, inputs);
  messageCount_ = run.counts.waiting;
  portError_ = 0;
  std::exception_ptr failure;
  try {
    window_.RunStarted(messageCount_, run.counts);
    send(run, inputs, busy);
  } catch (...) {
    failure = std::current_exception();
    run.endQuietly(db_, RunState::Failed, clock_());
  }
  try {
    window_.reopenContacts();
  } catch (...) {
    if (!failure)
      failure = std::current_exception();
  }
  window_.RunFinished({portError_, stop_.requested(), run.channelLost});
  stop_.clear();
  busy.release();
  if (failure)
    std::rethrow_exception(failure);
}

DispatchRun::Plan DispatchRun::plan(const RunRequest &request, const RunInputs &inputs) {
  Plan p;
  if (request.kind == RunRequest::Kind::New) {
    p.run.channel = inputs.channel;
    p.run.templateText = inputs.templateText;
    p.run.translit = inputs.translit;
    p.run.scope = inputs.scope;
    p.run.filter = inputs.filter;
  } else if (request.kind == RunRequest::Kind::RetryRefused) {
    const JournalRun earlier = RunJournal(db_).run(request.run);
    p.run.channel = earlier.channel;
    p.run.templateText = earlier.templateText;
    p.run.translit = earlier.translit;
    p.run.scope = {true, false, {}};
    p.run.filter = journal_sql::contactsIn(request.run, ItemState::Refused);
    p.run.parent = request.run;
  } else {
    p.run = RunJournal(db_).resume(request.run, request.unknown, clock_());
    p.running = true;
    lastRun_ = request.run;
  }
  try {
    MessageStream::checkTexts(p.run.templateText, *inputs.language, p.run.translit);
    p.columns = GetListFields(db_);
    if (p.running) {
      p.counts.waiting = countOf(db_, waitingIn(p.run.id));
      const RunSummary earlier = JournalQuery(db_).summary(p.run.id);
      p.counts.accepted = earlier.accepted();
      p.counts.refused = earlier.count(ItemState::Refused);
      p.counts.optedOut = earlier.count(ItemState::OptedOut);
    } else {
      // Neither scope box ticked leaves no statement: the count then fails, which is how the
      // operator learns the scope is missing.
      p.recipients.emplace(p.run.scope, p.run.filter);
      p.counts.waiting = countOf(db_, *p.recipients);
    }
  } catch (...) {
    p.endQuietly(db_, RunState::Failed, clock_());
    throw;
  }
  return p;
}

std::unique_ptr<DispatchChannel> DispatchRun::channelFor(int index, const SmppSettings &smpp) const {
  if (index == dispatch_channel::Gateway && channels_.gateway)
    return channels_.gateway();
  if (index == dispatch_channel::Modem && channels_.modem)
    return channels_.modem();
  if (index == dispatch_channel::Smpp && channels_.smpp)
    return channels_.smpp(smpp);
  return nullptr;
}

void DispatchRun::send(Plan &plan, const RunInputs &inputs, BusyPointer &busy) {
  const SmppSettings smpp =
      plan.run.channel == dispatch_channel::Smpp ? readSmppSettings(db_) : SmppSettings();
  std::unique_ptr<DispatchChannel> channel = channelFor(plan.run.channel, smpp);
  const QList<int> ports = inputs.modemPorts();
  // Several modems: each its own link, the recipients spread over them.
  if (channel && channel->kind() == DispatchChannel::Kind::Modem && ports.size() > 1 && channels_.modem)
    channel = std::make_unique<ModemPool>(channels_.modem, ports);
  // No entry of the port list selected: the modem's port cannot be read. The gateway does
  // not care which port is chosen.
  if (!channel || (channel->kind() == DispatchChannel::Kind::Modem &&
                   std::any_of(ports.cbegin(), ports.cend(), [](int port) { return port < 0; }))) {
    plan.endQuietly(db_, RunState::Failed, clock_());
    return;
  }
  const int portError = channel->open(inputs.portNumber, readLogFile(db_));
  if (portError != 0) {
    portError_ = portError;
    plan.endQuietly(db_, RunState::Failed, clock_()); // a new run has touched no row
    return;
  }
  // A run taken up again: the numbers its earlier sessions tried are not tried twice.
  const bool resumed = plan.running;
  if (!plan.running) {
    plan.run.started = clock_();
    plan.run.id = RunJournal(db_).begin(plan.run, *plan.recipients);
    lastRun_ = plan.run.id;
    plan.running = true;
  }
  const NumberRules rules = readNumberRules(db_);
  RecipientNumbers numbers(rules.country, channel->kind(), rules.gatewayE164);
  if (resumed)
    for (const JournalItem &item : JournalQuery(db_).items(plan.run.id))
      if (item.state != ItemState::Waiting && item.state != ItemState::Skipped)
        numbers.taken(item.contactId, item.phone);
  busy.release();
  // The run's own recipients: those of its journal still waiting, in the query's order.
  MessageStream messages(db_, plan.run.templateText, waitingIn(plan.run.id).select(plan.columns),
                         inputs.language, plan.run.translit);
  SendLoop::End end = SendLoop::End::Complete;
  QList<qint32> stillInFlight;
  smpp::ReceiptMatcher awaited;
  QList<DeliveryReceipt> unplaced;
  {
    RunRecorder recorder(db_, channel->kind(), plan.run.id);
    setCurrentChannel(channel.get());
    struct Forget {
      DispatchRun &run;
      ~Forget() { run.setCurrentChannel(nullptr); }
    } forget{*this};
    // A stop pressed before the channel could hear it.
    if (stop_.requested())
      channel->interrupt();
    // The list and the window as they are when the sending starts: a run taken up again
    // leaves out the numbers put on the list since.
    const OptOutList optOuts = OptOutList::load(db_);
    SendLoop loop({*channel, recorder, messages, window_, stop_, clock_, pause_, &optOuts,
                   QuietHours::read(db_), numberCheck_ ? &numbers : nullptr},
                  limits_ ? *limits_ : readSendingLimits(db_), plan.counts);
    try {
      end = loop.run();
    } catch (...) {
      plan.notSent = loop.notSent();
      throw;
    }
    plan.notSent = loop.notSent();
    plan.channelLost = loop.channelLost();
    stillInFlight = loop.stillInFlight();
    unplaced = loop.takeUnplacedReceipts();
    awaited = loop.takeAwaitedReceipts();
  }
  const RunState state = end == SendLoop::End::Complete      ? RunState::Finished
                         : end == SendLoop::End::ChannelLost ? RunState::Failed
                                                             : RunState::Stopped;
  RunJournal(db_).end(plan.run.id, state, clock_(), plan.notSent, stillInFlight);
  plan.running = false;
  // Receipts of an earlier run's messages that came on this run's session.
  JournalReceipts::settleLeftovers(db_, unplaced);
  // Receipts come on the run's own session only when it asked for them and binds as a
  // transceiver; a session the SMSC dropped has nothing more to give.
  if (watch_ && channel->kind() == DispatchChannel::Kind::Smpp && smpp.reports &&
      smpp.bind == SmppSettings::Bind::Transceiver && end != SendLoop::End::ChannelLost && !awaited.empty())
    watch_->watch(db_, std::move(channel), plan.run.id, std::move(awaited));
  else
    channel->close();
}
