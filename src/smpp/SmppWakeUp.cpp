/*
 * Wraps a non-blocking eventfd counter: raise adds one, and take reads and zeroes the counter.
 */
#include "smpp/SmppWakeUp.h"

#include "smpp/SmppError.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

SmppWakeUp::SmppWakeUp() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!fd_)
    throw SmppError(
        QStringLiteral("Cannot make an event descriptor: %1").arg(QString::fromLocal8Bit(strerror(errno))));
}

void SmppWakeUp::raise() {
  const std::uint64_t one = 1;
  while (::write(fd_.get(), &one, sizeof one) < 0 && errno == EINTR) {
  }
}

bool SmppWakeUp::take() {
  std::uint64_t count = 0;
  ssize_t got;
  while ((got = ::read(fd_.get(), &count, sizeof count)) < 0 && errno == EINTR) {
  }
  // A read returns the summed count, so three raises give count 3 and one true; with nothing
  // pending, EAGAIN gives false.
  return got == sizeof count && count > 0;
}
