#pragma once
// A one-way stop signal for waits on a descriptor: raised once from any thread, it stays raised,
// and its descriptor stays readable so every wait that polls it ends at once, now and later.
#include <atomic>

class WakeUpEvent {
public:
  WakeUpEvent();
  ~WakeUpEvent();
  WakeUpEvent(const WakeUpEvent &) = delete;
  WakeUpEvent &operator=(const WakeUpEvent &) = delete;

  // Thread-safe; later calls do nothing.
  void raise();
  bool isRaised() const { return raised_.load(std::memory_order_acquire); }

  // The descriptor to poll for reading; -1 when it could not be made (see error()).
  int fd() const { return fd_; }
  // The errno of the failed creation, 0 when fd() is usable.
  int error() const { return error_; }

private:
  int fd_ = -1;
  int error_ = 0;
  std::atomic<bool> raised_{false};
};
