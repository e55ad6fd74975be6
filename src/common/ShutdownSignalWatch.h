#pragma once
// SIGTERM, SIGINT and SIGHUP (a log-out, kill, Ctrl+C in a terminal) as an event of the
// thread's event loop, so that a program ends them its own way: the window closes as the
// operator closes it, the command line's run stops as the stop button stops it.
//
// The embedded database engine installs handlers of its own for these signals, so they are
// blocked in every thread from the start (block() must run before any thread exists) and
// read from a signalfd instead.
#include <QObject>

class QSocketNotifier;

class ShutdownSignalWatch : public QObject {
  Q_OBJECT
public:
  // Blocks the three signals for this thread and every thread created after it; programs
  // started from the process get them back.
  static void block();

  explicit ShutdownSignalWatch(QObject *parent = nullptr);
  ~ShutdownSignalWatch() override;

signals:
  // One or more of the signals came; signal is the last of them.
  void received(int signal);

private:
  void readSignal();

  int fd_ = -1;
  QSocketNotifier *notifier_ = nullptr;
};
