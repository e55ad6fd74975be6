#pragma once
// The dispatch worker: each wake-up performs one run of the dispatch it was given. It owns
// the receipt watch its runs over SMPP leave their session to, and ends it when it stops.
#include "dispatch/DispatchRun.h"
#include "dispatch/ReceiptWatch.h"
#include "dispatch/Worker.h"

#include <atomic>

class TSmsThread : public Worker {
  Q_OBJECT
public:
  using Worker::Worker;
  ~TSmsThread() override {
    stop();
    receiptWatch_.stop();
  }

  // Set or cleared while the worker is idle; without a run a wake-up does nothing.
  void setRun(DispatchRun *run) {
    run_ = run;
    if (run)
      run->setReceiptWatch(&receiptWatch_);
  }
  DispatchRun *run() const { return run_; }

  // Where the runs' SMPP sessions wait for their receipts; the refresh stops it before it
  // binds the account itself.
  ReceiptWatch &receiptWatch() { return receiptWatch_; }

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
  ReceiptWatch receiptWatch_;
  std::atomic<DispatchRun *> run_{nullptr};
};
