#pragma once
// Long work of a window handler, on a worker thread of its own so the window never waits for
// it: the job runs with a stop token and hands back what is to be done with its result, which
// then runs on the window thread. While a job runs the wait cursor shows and Esc cancels it;
// a cancelled job applies nothing. An error of the job, or of what it hands back, goes to the
// general error report on the window thread. Destroying the object cancels and joins.
#include "dispatch/Worker.h"

#include <QPointer>

#include <exception>
#include <functional>
#include <mutex>
#include <optional>

class Dialogs;

class BackgroundJob : public Worker {
  Q_OBJECT
public:
  // Runs on the window thread once the job has ended without being cancelled; may throw.
  using Apply = std::function<void()>;
  // Runs on the worker thread; stop is raised by cancel(), Esc or the end of the object. A
  // job that sees it may throw SilentAbort, or return anything: nothing of it is applied.
  using Job = std::function<Apply(std::stop_token stop)>;

  explicit BackgroundJob(Dialogs &dialogs, QObject *parent = nullptr);
  ~BackgroundJob() override; // cancels and joins

  // Window thread. A job still going is cancelled, and this one starts once it has ended.
  void start(Job job);
  // Window thread: asks the job in hand to end; nothing of it is applied.
  void cancel();
  // From start() until its result is applied, reported or dropped.
  bool running() const { return running_; }
  // Any thread: step runs on the window thread, unless the job it belongs to was cancelled by
  // then (a step the job shows while it goes, such as the port it found).
  void post(std::function<void()> step);

signals:
  // On the window thread, after each job: its result applied, its error reported or, when it
  // was cancelled, dropped.
  void ended();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void job(std::stop_token threadStop) override;
  void deliver();
  void begin();

  Dialogs &dialogs_;
  bool running_ = false;   // window thread
  bool cancelled_ = false; // window thread: the job in hand is not to be applied
  std::optional<Job> next_;
  quint64 generation_ = 0; // window thread: counts the jobs started, for post()

  // Handed between the threads; the worker touches them only while its job runs.
  std::mutex mutex_;
  Job job_;
  std::stop_source stop_;
  Apply apply_;
  std::exception_ptr error_;
};
