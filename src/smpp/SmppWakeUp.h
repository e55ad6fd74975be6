#pragma once
// Ends a poll() of the session at once, from any thread: the descriptor stays readable until
// the waiting side takes the signal, so a wake that comes before the wait still ends it.
#include "smpp/UniqueFd.h"

class SmppWakeUp {
public:
  SmppWakeUp();

  // Thread-safe.
  void raise();
  // Whether a wake came since the last call; clears it.
  bool take();
  int fd() const { return fd_.get(); }

private:
  UniqueFd fd_;
};
