// Many gateway requests in the air at once, each figure beside a baseline of the same run:
//  1. latency hidden: a gateway run over N recipients (default 100,000), 64 requests in flight,
//     against the local gateway answering 50 ms late, beside the same run against it answering
//     at once; and one request at a time at 50 ms over S recipients (default 200), same
//     baseline;
//  2. the run against the gateway answering at once beside the loop of one committed status
//     UPDATE per recipient on the same database (bench_dispatch's baseline);
//  3. the peak resident memory of a run over M recipients (default 1,000,000), 64 in flight,
//     gateway answering at once, beside that of a run over N; each run in a process of its own
//     (this executable again, with --memory-child), the gateway in this one;
//  4. the time from DispatchRun::requestStop() to perform() returning, 64 requests in the air
//     at a gateway that never answers, beside the same with one in the air.
// The window stand-in hops onto the main thread for every step, as the program's window does,
// and only counts the lines, so the memory figures are the engine's.
//
//   bench_dispatch_inflight [--recipients N] [--single S] [--big M] [--memory-base B (default N)]
//                           [--stops K] [--rows 1234]
#include "LocalGateway.h"

#include "common/AppPaths.h"
#include "compose/FieldPlaceholders.h"
#include "data/Attachment.h"
#include "data/DatabaseCreator.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "dispatch/DispatchRun.h"
#include "gui/dispatch/WindowThreadCall.h"

#include "shared/AcceptedAnswer.h"
#include "shared/BenchClock.h"
#include "shared/LargeGroup.h"
#include "shared/Median.h"
#include "shared/StatusUpdates.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int wide = 64;
constexpr int late = 50; // ms

// Settings and the gateway's address in a folder of this process's own.
void pointAt(QTemporaryDir &dir, const QString &url) {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
  app_paths::overrideExecutableDir(dir.path());
  QFile ini(dir.filePath(QStringLiteral("kyv.ini")));
  if (!ini.open(QIODevice::WriteOnly))
    throw std::runtime_error("cannot write kyv.ini");
  ini.write(("[gateway]\r\nUrl=" + url + "\r\nNamespace=http://sms.test/ns\r\n").toUtf8());
}

// The local gateway, answering at once, late, or never, and counting what it receives.
struct Gateway {
  LocalGateway server;
  std::atomic<int> delayMs{0};
  std::atomic<bool> silent{false};
  std::atomic<int> received{0};

  Gateway() {
    server.setKeepRequests(false);
    server.setResponder([this](const ReceivedRequest &) {
      ++received;
      CannedAnswer out{200, "OK", "text/xml; charset=utf-8", acceptedAnswer};
      if (silent) {
        out.silent = true;
        return out;
      }
      // Only this connection's thread waits: the others answer meanwhile.
      if (const int delay = delayMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      return out;
    });
  }
  void set(int delay, bool never) {
    delayMs = delay;
    silent = never;
    received = 0;
  }
};

// The window of the program without its widgets: every step a blocking call onto the main
// thread, which runs its event loop meanwhile. It counts the lines and keeps none.
class CountingWindow : public DispatchWindow {
public:
  CountingWindow(QObject &context, int group) : context_(context) {
    base.templateText = QStringLiteral("Уважаемый [NAM]! Ваш заказ готов. Ваш магазин");
    base.scope = {false, true, group};
    base.channel = dispatch_channel::Gateway;
  }
  RunInputs base;
  long lines = 0;
  Clock::time_point started{}, firstLine{}, lastLine{}, finished{};

  void setBusy(bool) override {
    onWindowThread(context_, [] {});
  }
  void reopenContacts() override {
    onWindowThread(context_, [] {});
  }
  RunInputs runInputs() override {
    return onWindowThread(context_, [this] { return base; });
  }
  RecipientInputs recipientInputs() override {
    return onWindowThread(context_, [] {
      return RecipientInputs{QStringLiteral("login"), QStringLiteral("pw"), false};
    });
  }
  void RunStarted(int, const RunCounts &) override {
    onWindowThread(context_, [this] {
      lines = 0;
      started = firstLine = lastLine = Clock::now();
    });
  }
  void RecipientsDone(const QStringList &shown, const RunCounts &) override {
    onWindowThread(context_, [&] {
      if (shown.isEmpty())
        return;
      if (lines == 0)
        firstLine = Clock::now();
      lines += shown.size();
      lastLine = Clock::now();
    });
  }
  void RunFinished(const RunEnd &) override {
    onWindowThread(context_, [this] { finished = Clock::now(); });
  }

private:
  QObject &context_;
};

struct Timed {
  double seconds = 0; // the whole perform()
  double stopEnd = 0; // from requestStop() to perform() returning
};

// One whole run on a worker thread while the main thread serves its window steps. With
// stopAt, the main thread asks the run to stop once the gateway has received that many
// requests.
Timed timedRun(Attachment &db, CountingWindow &window, SendingLimits limits, Gateway *stopAt = nullptr,
               int stopAfter = 0) {
  DispatchRun run(db, window);
  run.setLimits(limits);
  Timed out;
  Clock::time_point stopped{}, returned{};
  QThread *worker = QThread::create([&] {
    const auto start = Clock::now();
    try {
      run.perform();
    } catch (const std::exception &e) {
      std::fprintf(stderr, "run failed: %s\n", e.what());
      std::exit(1);
    }
    returned = Clock::now();
    out.seconds = seconds(returned - start);
  });
  QTimer poll;
  if (stopAt) {
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (stopAt->received < stopAfter)
        return;
      poll.stop();
      stopped = Clock::now();
      run.requestStop();
    });
    poll.start();
  }
  QObject::connect(worker, &QThread::finished, qApp, &QCoreApplication::quit);
  worker->start();
  QCoreApplication::exec();
  worker->wait();
  delete worker;
  if (stopAt)
    out.stopEnd = seconds(returned - stopped);
  return out;
}

void describe(const char *what, const CountingWindow &w, const Timed &t) {
  std::fprintf(stderr,
               "%s: %.1f s (%ld lines; start to first line %.2f s, lines %.2f s, last line to end %.2f s)\n",
               what, t.seconds, w.lines, seconds(w.firstLine - w.started), seconds(w.lastLine - w.firstLine),
               seconds(w.finished - w.lastLine));
}

void makeGroups(const QString &path, const std::vector<int> &sizes) {
  DatabaseCreator::create(path);
  Attachment db;
  db.open(path);
  Transaction tr(db, Transaction::Ending::Commit);
  for (size_t g = 0; g < sizes.size(); ++g) {
    Query(tr, QStringLiteral("INSERT INTO LISTGROUPS (ID, NAME) VALUES (%1, 'bench %1')").arg(g + 1))
        .execute();
    fillLargeGroup(tr, int(g + 1), sizes[g]);
  }
  tr.commit();
  // The back versions the filling left are collected now, not by the first timed pass.
  Transaction read(db, Transaction::Ending::Commit, Transaction::Access::ReadOnly);
  Query(read, QStringLiteral("SELECT COUNT(*) FROM CONTACTS WHERE PHONE IS NOT NULL")).execute();
  read.commit();
  db.close();
}

long peakKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').value(0).toLong();
  return 0;
}

// One run in this process, for its peak: prints "peak-kB lines seconds".
int memoryChild(const QString &path, int group, const QString &url) {
  QTemporaryDir dir;
  pointAt(dir, url);
  Attachment db;
  db.open(path);
  QObject context;
  CountingWindow window(context, group);
  window.base.language = LanguageSet().withPlaceholders(readFieldPlaceholders(db).table);
  const Timed t = timedRun(db, window, {wide, 0});
  describe("memory run", window, t);
  std::printf("%ld %ld %.3f\n", peakKb(), window.lines, t.seconds);
  return 0;
}

struct Peak {
  long kb = 0;
  long lines = 0;
  double seconds = 0;
};

Peak peakOf(const QString &path, int group, const QString &url) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--memory-child"), path, QString::number(group), url});
  if (!child.waitForFinished(-1) || child.exitCode() != 0)
    throw std::runtime_error("the memory run failed");
  const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
  return {parts.value(0).toLong(), parts.value(1).toLong(), parts.value(2).toDouble()};
}

int option(int argc, char **argv, const char *name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == name)
      return std::max(1, std::atoi(argv[i + 1]));
  return fallback;
}

std::string textOption(int argc, char **argv, const char *name, const char *fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == name)
      return argv[i + 1];
  return fallback;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  qputenv("no_proxy", "127.0.0.1,localhost");
  if (argc == 5 && std::string(argv[1]) == "--memory-child") {
    try {
      return memoryChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]),
                         QString::fromLocal8Bit(argv[4]));
    } catch (const std::exception &e) {
      std::fprintf(stderr, "memory run: %s\n", e.what());
      return 1;
    }
  }
  const int recipients = option(argc, argv, "--recipients", 100000);
  const int single = option(argc, argv, "--single", 200);
  const int big = option(argc, argv, "--big", 1000000);
  const int stops = option(argc, argv, "--stops", 5);
  const int memoryBase = option(argc, argv, "--memory-base", recipients);
  const std::string rows = textOption(argc, argv, "--rows", "1234");
  const auto wanted = [&](char row) { return rows.find(row) != std::string::npos; };

  Gateway gateway;
  QTemporaryDir dir;
  pointAt(dir, gateway.server.url());
  QObject context;
  std::printf("| benchmark | baseline | measured | ratio |\n|---|---|---|---|\n");
  std::fflush(stdout);

  try {
    if (wanted('1') || wanted('2') || wanted('4')) {
      const QString path = dir.filePath(QStringLiteral("bench.fdb"));
      const auto made = Clock::now();
      makeGroups(path, {recipients, single});
      std::fprintf(stderr, "database of %d + %d contacts made in %.1f s\n", recipients, single,
                   seconds(Clock::now() - made));
      Attachment db;
      db.open(path);
      CountingWindow many(context, 1), few(context, 2);
      many.base.language = few.base.language =
          LanguageSet().withPlaceholders(readFieldPlaceholders(db).table);
      const auto check = [](const CountingWindow &w, int expected) {
        if (w.lines != expected) {
          std::fprintf(stderr, "expected %d lines, got %ld\n", expected, w.lines);
          std::exit(1);
        }
      };

      if (wanted('1') || wanted('2')) {
        // Each side brackets the others, so that the shared machine's load, which changes by
        // the minute, weighs on all alike: updates, at once, late, one at a time, at once, updates.
        double updates = 0;
        if (wanted('2')) {
          updates += timedStatusUpdates(db, recipients);
          std::fprintf(stderr, "updates: %.1f s\n", updates);
        }
        gateway.set(0, false);
        const Timed at1 = timedRun(db, many, {wide, 0});
        describe("at once", many, at1);
        check(many, recipients);
        Timed lateRun, oneRun;
        if (wanted('1')) {
          gateway.set(late, false);
          lateRun = timedRun(db, many, {wide, 0});
          describe("50 ms late, 64 in flight", many, lateRun);
          check(many, recipients);
          oneRun = timedRun(db, few, {1, 0});
          describe("50 ms late, one at a time", few, oneRun);
          check(few, single);
        }
        gateway.set(0, false);
        const Timed at2 = timedRun(db, many, {wide, 0});
        describe("at once", many, at2);
        check(many, recipients);
        const double atOnce = recipients / ((at1.seconds + at2.seconds) / 2);
        if (wanted('1')) {
          const double lateRate = recipients / lateRun.seconds, oneRate = single / oneRun.seconds;
          std::printf("| bench_dispatch_inflight: gateway run, %d recipients, %d requests in flight, gateway "
                      "answering after %d ms, recipients/s (baseline: the same run against the gateway "
                      "answering at once, run before and after it) | %.0f /s | %.0f /s | %.2f |\n",
                      recipients, wide, late, atOnce, lateRate, lateRate / atOnce);
          std::printf(
              "| bench_dispatch_inflight: the same at %d ms with one request in flight, %d recipients "
              "(same baseline) | %.0f /s | %.1f /s | %.3f |\n",
              late, single, atOnce, oneRate, oneRate / atOnce);
        }
        if (wanted('2')) {
          const double after = timedStatusUpdates(db, recipients);
          std::fprintf(stderr, "updates: %.1f s\n", after);
          const double bare = recipients / ((updates + after) / 2);
          std::printf("| bench_dispatch_inflight: gateway run, %d recipients, %d requests in flight, gateway "
                      "answering at once, recipients/s (baseline: one committed status UPDATE per recipient "
                      "on the same database, before and after) | %.0f /s | %.0f /s | %.2f |\n",
                      recipients, wide, bare, atOnce, atOnce / bare);
        }
        std::fflush(stdout);
      }

      if (wanted('4')) {
        // One in the air and 64, in turns; the gateway reads each request and never answers.
        std::vector<double> one, all;
        for (int round = 0; round < stops; ++round)
          for (const int inFlight : {1, wide}) {
            gateway.set(0, true);
            const Timed t = timedRun(db, many, {inFlight, 0}, &gateway, inFlight);
            (inFlight == 1 ? one : all).push_back(t.stopEnd * 1e3);
            std::fprintf(stderr, "stop with %d in flight (gateway got %d): %.1f ms\n", inFlight,
                         gateway.received.load(), t.stopEnd * 1e3);
          }
        gateway.set(0, false);
        std::printf("| bench_dispatch_inflight: from requestStop() to perform() returning, %d requests in "
                    "flight at a gateway that never answers, %d-recipient run, median of %d (baseline: the "
                    "same with one request in flight) | %.0f ms | %.0f ms | %.2f |\n",
                    wide, recipients, stops, median(one), median(all), median(all) / median(one));
        std::fflush(stdout);
      }
      db.close();
      QFile::remove(path);
    }

    if (wanted('3')) {
      const QString path = dir.filePath(QStringLiteral("memory.fdb"));
      const auto made = Clock::now();
      makeGroups(path, {big, memoryBase});
      std::fprintf(stderr, "database of %d + %d contacts made in %.1f s\n", big, memoryBase,
                   seconds(Clock::now() - made));
      gateway.set(0, false);
      const Peak small = peakOf(path, 2, gateway.server.url());
      const Peak large = peakOf(path, 1, gateway.server.url());
      std::fprintf(stderr, "peaks: %ld kB (%ld lines, %.1f s), %ld kB (%ld lines, %.1f s)\n", small.kb,
                   small.lines, small.seconds, large.kb, large.lines, large.seconds);
      if (small.lines != memoryBase || large.lines != big)
        return 1;
      std::printf(
          "| bench_dispatch_inflight: peak resident memory (VmHWM) of a process running a gateway "
          "run of %d recipients, %d in flight, gateway answering at once (%.0f /s) (baseline: the "
          "same of %d recipients, %.0f /s; each in a process of its own) | %.1f MB | %.1f MB | %.2f |\n",
          big, wide, big / large.seconds, memoryBase, memoryBase / small.seconds, small.kb / 1024.0,
          large.kb / 1024.0, double(large.kb) / small.kb);
    }
  } catch (const std::exception &e) {
    std::fprintf(stderr, "bench_dispatch_inflight: %s\n", e.what());
    return 1;
  }
  return 0;
}
