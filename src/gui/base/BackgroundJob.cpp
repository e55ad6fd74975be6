#include "gui/base/BackgroundJob.h"

#include "common/Dialogs.h"
#include "gui/base/ErrorReport.h"

#include <QCoreApplication>
#include <QKeyEvent>

BackgroundJob::BackgroundJob(Dialogs &dialogs, QObject *parent) : Worker(parent), dialogs_(dialogs) {
  connect(this, &Worker::jobFinished, this, &BackgroundJob::deliver, Qt::QueuedConnection);
}

BackgroundJob::~BackgroundJob() {
  if (running_) {
    QCoreApplication::instance()->removeEventFilter(this);
    dialogs_.setWaitCursor(false);
  }
  stop(); // raises the job's stop token through the thread's and joins
}

void BackgroundJob::start(Job job) {
  next_ = std::move(job);
  if (running_)
    cancel(); // the next one starts when this one is delivered
  else
    begin();
}

void BackgroundJob::begin() {
  {
    std::lock_guard lock(mutex_);
    job_ = std::move(*next_);
    stop_ = std::stop_source();
    apply_ = {};
    error_ = nullptr;
  }
  next_.reset();
  running_ = true;
  cancelled_ = false;
  ++generation_;
  dialogs_.setWaitCursor(true);
  QCoreApplication::instance()->installEventFilter(this);
  wake();
}

void BackgroundJob::cancel() {
  if (!running_ || cancelled_)
    return;
  cancelled_ = true;
  std::lock_guard lock(mutex_);
  stop_.request_stop();
}

void BackgroundJob::post(std::function<void()> step) {
  // Read on the worker while its job runs; the window thread changes it only between jobs.
  const quint64 generation = generation_;
  QMetaObject::invokeMethod(
      this,
      [this, generation, step = std::move(step)] {
        if (running_ && !cancelled_ && generation == generation_)
          step();
      },
      Qt::QueuedConnection);
}

void BackgroundJob::job(std::stop_token threadStop) {
  Job work;
  std::stop_source stop;
  {
    std::lock_guard lock(mutex_);
    work = std::move(job_);
    stop = stop_;
  }
  // The end of the object ends the job in hand as a cancel does.
  const std::stop_callback ending(threadStop, [stop]() mutable { stop.request_stop(); });
  Apply apply;
  std::exception_ptr error;
  try {
    apply = work(stop.get_token());
  } catch (...) {
    error = std::current_exception();
  }
  work = {}; // what the job holds goes with it, on its own thread
  std::lock_guard lock(mutex_);
  apply_ = std::move(apply);
  error_ = error;
}

void BackgroundJob::deliver() {
  Apply apply;
  std::exception_ptr error;
  {
    std::lock_guard lock(mutex_);
    apply = std::exchange(apply_, {});
    error = std::exchange(error_, nullptr);
  }
  const bool cancelled = cancelled_;
  running_ = false;
  QCoreApplication::instance()->removeEventFilter(this);
  dialogs_.setWaitCursor(false);
  if (next_) {
    begin();
    return;
  }
  if (!cancelled) {
    try {
      if (error)
        std::rethrow_exception(error);
      if (apply)
        apply();
    } catch (...) {
      reportCurrentException(dialogs_);
    }
  }
  emit ended();
}

bool BackgroundJob::eventFilter(QObject *watched, QEvent *event) {
  if (running_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
    cancel();
    return true;
  }
  return Worker::eventFilter(watched, event);
}
