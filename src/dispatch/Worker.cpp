/*
 * Runs job() on an owned jthread once per wake-up. pending_ (queued) and busy_ (running) are kept
 * under the mutex for wake, busy and waitIdle, and idle_ is signalled after each job ends.
 */
#include "dispatch/Worker.h"

#include "common/Error.h"

Worker::Worker(QObject *parent) : QObject(parent), thread_([this](std::stop_token stop) { loop(stop); }) {}

Worker::~Worker() {
  stop();
}

bool Worker::wake() {
  {
    std::lock_guard lock(mutex_);
    // Refuses a wake while one is queued or running, and after stop() has joined the thread.
    if (busy_ || pending_ || !thread_.joinable())
      return false;
    pending_ = true;
  }
  wakeUp_.notify_all();
  return true;
}

bool Worker::busy() const {
  std::lock_guard lock(mutex_);
  return busy_ || pending_;
}

void Worker::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !busy_ && !pending_; });
}

void Worker::stop() {
  if (!thread_.joinable())
    return;
  thread_.request_stop();
  thread_.join();
}

void Worker::loop(std::stop_token stop) {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // A wake-up already given runs even when the stop came meanwhile: its job sees the stop.
      if (!wakeUp_.wait(lock, stop, [this] { return pending_; }))
        return;
      pending_ = false;
      busy_ = true;
    }
    try {
      job(stop);
    } catch (const AppError &e) {
      emit jobFailed(e.text());
    } catch (const std::exception &e) {
      emit jobFailed(QString::fromLocal8Bit(e.what()));
    }
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    idle_.notify_all();
    emit jobFinished();
    if (stop.stop_requested())
      return;
  }
}
