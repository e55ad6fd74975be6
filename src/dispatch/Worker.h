#pragma once
// A background thread owned by this object, doing one job per wake-up: created idle, each
// wake() runs job() exactly once on the thread, and then it waits for the next wake-up. A
// wake() while a job is running is ignored (a run is going).
//
// stop() asks the job in hand to end through its stop token and joins the thread. A class
// that derives from Worker calls stop() in its own destructor, since its job uses its members.
#include <QObject>

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

class Worker : public QObject {
  Q_OBJECT
public:
  explicit Worker(QObject *parent = nullptr);
  ~Worker() override; // stop()

  // Starts one job; false when a job is already running or the worker has stopped.
  bool wake();
  bool busy() const;
  // Waits until no job runs.
  void waitIdle();
  // Asks the job in hand to end, waits for it and ends the thread; wake() then does nothing.
  void stop();

signals:
  void jobFinished();
  // A job ended with an error it did not handle itself.
  void jobFailed(const QString &text);

protected:
  // One job; runs on the worker thread. stop asks it to end early.
  virtual void job(std::stop_token stop) = 0;

private:
  void loop(std::stop_token stop);

  mutable std::mutex mutex_;
  std::condition_variable_any wakeUp_;
  std::condition_variable idle_;
  bool pending_ = false;
  bool busy_ = false;
  std::jthread thread_; // last: it starts once the rest is made
};
