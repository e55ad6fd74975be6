/*
 * Runs one worker thread per opened modem, all sharing one queue under mutex_. submit() appends to
 * the queue, a free worker takes the first message, sends it on its own channel and posts the
 * result for collect(). sending_ counts the messages workers hold and live_ the modems still
 * working. A worker whose device goes stops, handing its unsent message to the others, or
 * returning the queue as unsent when it was the last. close() stops and joins the threads before
 * closing their channels.
 */
#include "dispatch/ModemPool.h"

#include "gsm/TWorkCom.h"

#include <algorithm>

ModemPool::ModemPool(LinkFactory link, QList<int> ports) : makeLink_(std::move(link)), ports_(std::move(ports)) {}

ModemPool::~ModemPool() {
  close();
}

int ModemPool::open(int, const QString &logFile) {
  close();
  int firstError = 0;
  // The chosen ports first, the automatic search last: it passes over the ports held.
  QList<int> order = ports_;
  // Zero, the automatic search, moves behind the chosen ports, which keep their order: {0, 3, 5}
  // becomes {3, 5, 0}.
  std::stable_partition(order.begin(), order.end(), [](int port) { return port != 0; });
  for (const int port : std::as_const(order)) {
    auto modem = std::make_unique<Modem>();
    modem->channel = makeLink_();
    const int error = modem->channel->open(port, logFile);
    if (error != 0) {
      // A failing port is skipped; only the first error is kept, for the case where no port opens.
      if (firstError == 0)
        firstError = error;
      continue;
    }
    modem->port = modem->channel->portName();
    if (modem->port.isEmpty())
      modem->port = QStringLiteral("COM%1").arg(port);
    modems_.push_back(std::move(modem));
  }
  if (modems_.empty())
    return firstError != 0 ? firstError : int(link_error::OpenFailed);
  {
    std::lock_guard lock(mutex_);
    live_ = int(modems_.size());
    quitting_ = interrupted_ = wake_ = false;
  }
  for (auto &modem : modems_)
    threads_.emplace_back([this, m = modem.get()] { work(*m); });
  return 0;
}

QStringList ModemPool::openPorts() const {
  QStringList ports;
  for (const auto &modem : modems_)
    ports.append(modem->port);
  return ports;
}

int ModemPool::capacity() const {
  std::lock_guard lock(mutex_);
  // Never below one, so a caller that submits up to capacity still hands messages over after the
  // last modem goes, and submit() returns them unsent.
  return std::max(1, live_);
}

void ModemPool::submit(const TRecSMS &message, const RecipientInputs &inputs) {
  std::lock_guard lock(mutex_);
  queue_.append({message, inputs});
  if (live_ == 0) // every modem has gone: it comes back unsent
    giveBackQueued();
  work_.notify_one();
  // result_ is notified as well, since the queue changed inHand(), which a waiting collect()
  // checks.
  result_.notify_all();
}

void ModemPool::work(Modem &modem) {
  for (;;) {
    Handed handed;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [this] { return quitting_ || (!interrupted_ && !queue_.isEmpty()); });
      if (quitting_)
        return;
      handed = queue_.takeFirst();
      ++sending_;
    }
    QList<ChannelResult> got;
    AbandonedMessages cut;
    try {
      modem.channel->submit(handed.message, handed.inputs);
      // An empty collect means the send was cut short; abandon() then tells which ids did not go
      // and which may have.
      got = modem.channel->collect(std::chrono::milliseconds(0));
      if (got.isEmpty())
        cut = modem.channel->abandon();
    } catch (...) {
      // The run's thread throws it at its next collect(); this modem takes nothing more.
      std::lock_guard lock(mutex_);
      --sending_;
      // Only the first failure is kept, and collect() clears it as it rethrows, so it is thrown
      // once.
      if (!failure_)
        failure_ = std::current_exception();
      result_.notify_all();
      return;
    }

    std::lock_guard lock(mutex_);
    --sending_;
    result_.notify_all();
    if (got.isEmpty()) { // interrupted
      cut_.unknown.append(cut.unknown);
      cut_.notSent.append(cut.notSent);
      continue;
    }
    ChannelResult result = got.first();
    result.outcome.port = modem.port;
    if (result.outcome.reach == SendOutcome::Reach::Answered) {
      results_.append(result);
      continue;
    }
    // The device has gone or fallen silent: this modem takes nothing more.
    --live_;
    goneAnswers_.append(result.outcome.answer);
    if (live_ > 0) {
      if (result.outcome.reach == SendOutcome::Reach::NeverLeft) {
        // Put at the head, so the message this modem never sent goes out next on a modem still
        // there.
        queue_.prepend(handed); // another modem sends it
        work_.notify_one();
      } else {
        result.outcome.othersGoOn = true; // it may have gone out: unknown, the run goes on
        results_.append(result);
      }
      return;
    }
    // The last modem's result carries the reasons of every gone modem joined by "; ", and the
    // queue then comes back unsent.
    result.outcome.answer = goneAnswers_.join(QStringLiteral("; "));
    results_.append(result);
    giveBackQueued();
    return;
  }
}

void ModemPool::giveBackQueued() {
  for (const Handed &handed : std::exchange(queue_, {})) {
    ChannelResult back{handed.message.Id, {}};
    back.outcome.reach = SendOutcome::Reach::NeverLeft;
    back.outcome.error = link_error::NoAnswer;
    back.outcome.phone = handed.message.Phone;
    back.outcome.answer = goneAnswers_.join(QStringLiteral("; "));
    results_.append(back);
  }
}

QList<ChannelResult> ModemPool::collect(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  // It also returns when nothing is in hand, so a finished run does not wait out the delay; wake_
  // is reset so one interrupt releases one collect.
  result_.wait_for(lock, wait, [this] { return wake_ || failure_ || !results_.isEmpty() || inHand() == 0; });
  wake_ = false;
  if (failure_)
    std::rethrow_exception(std::exchange(failure_, nullptr));
  return std::exchange(results_, {});
}

int ModemPool::pending() const {
  std::lock_guard lock(mutex_);
  return int(results_.size()) + inHand();
}

int ModemPool::inHand() const {
  // Once interrupted no modem takes what waits in the queue: only abandon() drops it.
  return sending_ + (interrupted_ ? 0 : int(queue_.size()));
}

void ModemPool::interrupt() {
  {
    std::lock_guard lock(mutex_);
    interrupted_ = wake_ = true;
    result_.notify_all();
  }
  for (auto &modem : modems_)
    modem->channel->interrupt();
}

AbandonedMessages ModemPool::abandon() {
  std::lock_guard lock(mutex_);
  AbandonedMessages dropped = std::exchange(cut_, {});
  for (const Handed &handed : std::exchange(queue_, {}))
    dropped.notSent.append(handed.message.Id);
  // Uncollected results are dropped; messages a worker is still sending are not listed.
  results_.clear();
  return dropped;
}

void ModemPool::close() {
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
    work_.notify_all();
  }
  // Channels are interrupted so that a worker in the middle of a send returns, and they are closed
  // only after the jthreads have joined.
  for (auto &modem : modems_)
    modem->channel->interrupt();
  threads_.clear(); // joins
  for (auto &modem : modems_)
    modem->channel->close();
  modems_.clear();
  std::lock_guard lock(mutex_);
  queue_.clear();
  results_.clear();
  cut_ = {};
  sending_ = live_ = 0;
  goneAnswers_.clear();
  failure_ = nullptr;
}

QList<StatusReport> ModemPool::takeStatusReports() {
  QList<StatusReport> reports;
  std::lock_guard lock(mutex_);
  for (const auto &modem : modems_)
    if (modem->channel)
      reports.append(modem->channel->takeStatusReports());
  return reports;
}
