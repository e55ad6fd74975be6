#include "dispatch/DispatchRun.h"

#include "compose/FieldPlaceholders.h"
#include "compose/FormText.h"
#include "compose/RecipientQuery.h"
#include "dispatch/GatewayChannel.h"
#include "dispatch/ModemChannel.h"
#include "dispatch/ResultLine.h"
#include "dispatch/SettingsRow.h"
#include "dispatch/StatusSql.h"
#include "dispatch/journal/JournalQuery.h"
#include "dispatch/journal/JournalSql.h"
#include "dispatch/journal/RunJournal.h"
#include "dispatch/journal/RunRecorder.h"

#include <exception>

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
  JournalRun run;                 // a new run's description, or the run taken up (with its key)
  QString resetSql;               // a new run's reset of its recipients' status
  TMasSMS messages;
  RunCounts counts;
  bool running = false;            // marked running in the journal, its end not yet recorded
  std::optional<qint32> notSent;   // marked in flight, never sent
  QString channelLost;             // the gateway or the modem stopped answering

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

DispatchChannels DispatchChannels::standard() {
  return {[] { return std::make_unique<GatewayChannel>(); }, [] { return std::make_unique<ModemChannel>(); }};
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

void DispatchRun::perform() {
  RunRequest request;
  {
    std::lock_guard lock(requestMutex_);
    std::swap(request, request_);
  }
  BusyPointer busy(window_);
  window_.reopenContacts();
  const RunInputs inputs = window_.runInputs();
  Plan run = plan(request, inputs);
  messageCount_ = int(run.messages.size());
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
  RecipientScope scope = inputs.scope;
  QString filter = inputs.filter;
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
    p.run.scope = scope = {true, false, {}};
    p.run.filter = filter = journal_sql::contactsIn(request.run, ItemState::Refused);
    p.run.parent = request.run;
  } else {
    p.run = RunJournal(db_).resume(request.run, request.unknown, clock_());
    p.running = true;
    lastRun_ = request.run;
    scope = {true, false, {}};
    filter = journal_sql::contactsIn(request.run, ItemState::Waiting);
  }
  try {
    const QString columns = GetListFields(db_);
    const QString query = recipientQuery(columns, scope, filter);
    if (!p.running)
      p.resetSql = status_sql::reset(query, columns);
    p.messages = FormText(db_, p.run.templateText, query, inputs.placeholders,
                          p.run.translit ? &inputs.translitTable : nullptr);
    if (p.running) {
      const RunSummary earlier = JournalQuery(db_).summary(p.run.id);
      p.counts.accepted = earlier.accepted();
      p.counts.refused = earlier.count(ItemState::Refused);
    }
  } catch (...) {
    p.endQuietly(db_, RunState::Failed, clock_());
    throw;
  }
  p.counts.waiting = int(p.messages.size());
  return p;
}

std::unique_ptr<DispatchChannel> DispatchRun::channelFor(int index) const {
  if (index == dispatch_channel::Gateway && channels_.gateway)
    return channels_.gateway();
  if (index == dispatch_channel::Modem && channels_.modem)
    return channels_.modem();
  return nullptr;
}

void DispatchRun::send(Plan &plan, const RunInputs &inputs, BusyPointer &busy) {
  std::unique_ptr<DispatchChannel> channel = channelFor(plan.run.channel);
  // No entry of the port list selected: the modem's port cannot be read. The gateway does
  // not care which port is chosen.
  if (!channel || (channel->kind() == DispatchChannel::Kind::Modem && inputs.portNumber < 0)) {
    plan.endQuietly(db_, RunState::Failed, clock_());
    return;
  }
  const int portError = channel->open(inputs.portNumber, readLogFile(db_));
  if (portError != 0) {
    portError_ = portError;
    plan.endQuietly(db_, RunState::Failed, clock_()); // a new run has touched no row
    return;
  }
  if (!plan.running) {
    plan.run.started = clock_();
    plan.run.id = RunJournal(db_).begin(plan.run, plan.resetSql, plan.messages);
    lastRun_ = plan.run.id;
    plan.running = true;
  }
  busy.release();
  bool complete = false;
  {
    RunRecorder recorder(db_, channel->kind(), plan.run.id);
    complete = sendAll(*channel, recorder, plan);
  }
  const RunState state = complete                        ? RunState::Finished
                         : !plan.channelLost.isEmpty() ? RunState::Failed
                                                         : RunState::Stopped;
  RunJournal(db_).end(plan.run.id, state, clock_(), plan.notSent);
  plan.running = false;
  channel->close();
}

bool DispatchRun::sendAll(DispatchChannel &channel, RunRecorder &recorder, Plan &plan) {
  // An outcome recorded but not yet committed: with no pause to wait out, it is committed
  // together with the next recipient's in-flight mark, and its line shown right after.
  std::optional<QString> heldLine;
  int pause = 0;
  auto commit = [&](const TRecSMS *next) {
    try {
      if (next)
        recorder.markInFlight(next->Id, next->Phone, clock_());
      pause = recorder.commit();
    } catch (...) {
      // The message did go out: its line shows before the run ends on the error.
      if (heldLine)
        window_.RecipientDone(*std::exchange(heldLine, std::nullopt), plan.counts);
      throw;
    }
    if (heldLine)
      window_.RecipientDone(*std::exchange(heldLine, std::nullopt), plan.counts);
  };
  bool complete = true;
  for (const TRecSMS &message : plan.messages) {
    if (stop_.requested()) {
      complete = false;
      break;
    }
    commit(&message);
    plan.notSent = message.Id;
    // A stop pressed while the line before was shown: this one has not left yet.
    if (stop_.requested()) {
      complete = false;
      break;
    }
    const RecipientInputs recipient = window_.recipientInputs();
    plan.notSent.reset();
    const SendOutcome outcome = channel.send(message, recipient);
    if (outcome.reach == SendOutcome::Reach::NeverLeft) {
      // Nothing went out: the recipient is still to be tried, and so are the rest.
      plan.notSent = message.Id;
      plan.channelLost = outcome.answer;
      complete = false;
      break;
    }
    resultLine_ = outcome.accepted ? result_line::accepted(message.Text, outcome.phone)
                                   : result_line::refused(message.Text, outcome.phone, outcome.answer);
    --plan.counts.waiting;
    ++(outcome.accepted ? plan.counts.accepted : plan.counts.refused);
    heldLine = resultLine_;
    try {
      recorder.recordOutcome(message.Id, outcome, clock_());
    } catch (...) {
      window_.RecipientDone(*std::exchange(heldLine, std::nullopt), plan.counts);
      throw;
    }
    if (outcome.reach == SendOutcome::Reach::NoAnswer) {
      // It may have gone out: recorded unknown, and the run goes no further.
      commit(nullptr);
      plan.channelLost = outcome.answer;
      complete = false;
      break;
    }
    if (pause > 0) {
      commit(nullptr);
      if (pause > 0)
        pause_(std::chrono::milliseconds(qint64(pause) * 1000));
    }
  }
  if (heldLine)
    commit(nullptr);
  return complete;
}
