#pragma once
// One whole run performed on a worker thread while the main thread serves its window's
// steps (the window's calls block on the main thread, as the program's do). Seconds from
// the start of perform() to its return; a run that throws ends the benchmark.
#include "shared/BenchClock.h"

#include "dispatch/DispatchRun.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <exception>

inline double timedPerform(DispatchRun &run) {
  double spent = 0;
  QThread *worker = QThread::create([&] {
    const auto start = Clock::now();
    try {
      run.perform();
    } catch (const std::exception &e) {
      std::fprintf(stderr, "run failed: %s\n", e.what());
      std::exit(1);
    }
    spent = seconds(Clock::now() - start);
  });
  QObject::connect(worker, &QThread::finished, qApp, &QCoreApplication::quit);
  worker->start();
  QCoreApplication::exec();
  worker->wait();
  delete worker;
  return spent;
}
