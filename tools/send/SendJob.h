#pragma once
// The run on the dispatch worker's thread, so that the main thread stays free to hear the
// shutdown signals; whatever error ends the run is kept for the exit status.
#include "dispatch/DispatchRun.h"
#include "dispatch/Worker.h"

#include <exception>

class SendJob : public Worker {
  Q_OBJECT
public:
  explicit SendJob(DispatchRun &run) : run_(run) {}
  ~SendJob() override { stop(); }

  // Read once jobFinished() has come.
  std::exception_ptr failure() const { return failure_; }

protected:
  void job(std::stop_token stop) override {
    std::stop_callback stopRun(stop, [this] { run_.requestStop(); });
    try {
      run_.perform();
    } catch (...) {
      failure_ = std::current_exception();
    }
  }

private:
  DispatchRun &run_;
  std::exception_ptr failure_;
};
