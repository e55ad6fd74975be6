#pragma once
// The dispatch worker: each wake-up performs one run of the dispatch it was given.
#include "dispatch/DispatchRun.h"
#include "dispatch/Worker.h"

#include <atomic>

class TSmsThread : public Worker {
  Q_OBJECT
public:
  using Worker::Worker;
  ~TSmsThread() override { stop(); }

  // Set or cleared while the worker is idle; without a run a wake-up does nothing.
  void setRun(DispatchRun *run) { run_ = run; }
  DispatchRun *run() const { return run_; }

protected:
  void job(std::stop_token stop) override {
    DispatchRun *run = run_;
    if (!run)
      return;
    // The worker stopping stops the run as the start button would.
    std::stop_callback stopRun(stop, [run] { run->requestStop(); });
    run->perform();
  }

private:
  std::atomic<DispatchRun *> run_{nullptr};
};
