#include "common/ShutdownSignalWatch.h"

#include <QSocketNotifier>

#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t shutdownSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

} // namespace

void ShutdownSignalWatch::block() {
  const sigset_t set = shutdownSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // Programs started from here (the spreadsheet, the help viewer) get the signals back.
  pthread_atfork(nullptr, nullptr, [] {
    const sigset_t child = shutdownSignals();
    pthread_sigmask(SIG_UNBLOCK, &child, nullptr);
  });
}

ShutdownSignalWatch::ShutdownSignalWatch(QObject *parent) : QObject(parent) {
  const sigset_t set = shutdownSignals();
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0)
    return; // the signals then stay blocked and pending: the program ends only when closed
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &ShutdownSignalWatch::readSignal);
}

ShutdownSignalWatch::~ShutdownSignalWatch() {
  if (fd_ >= 0)
    ::close(fd_);
}

void ShutdownSignalWatch::readSignal() {
  signalfd_siginfo info;
  int last = 0;
  while (::read(fd_, &info, sizeof info) == ssize_t(sizeof info))
    last = int(info.ssi_signo);
  if (last != 0)
    emit received(last);
}
