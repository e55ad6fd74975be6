#include "gsm/WakeUpEvent.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

WakeUpEvent::WakeUpEvent() {
  fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd_ < 0)
    error_ = errno;
}

WakeUpEvent::~WakeUpEvent() {
  if (fd_ >= 0)
    ::close(fd_);
}

void WakeUpEvent::raise() {
  if (raised_.exchange(true, std::memory_order_acq_rel))
    return;
  if (fd_ < 0)
    return;
  // Nobody ever reads the counter, so it stays readable; the descriptor never blocks.
  const std::uint64_t one = 1;
  while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}
