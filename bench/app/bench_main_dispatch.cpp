// The whole program sending one large group to the demo gateway process on 127.0.0.1: the
// main window over the data module, the template typed on the message page, the group ticked
// as the scope, the gateway's login typed, the start button clicked, and the event loop run
// until the dispatch page shows the end. Measured for 16 and 64 messages in the air (by
// default; --inflight chooses), each window run just after its baseline:
//  - recipients per second through the window, beside the same recipients through DispatchRun
//    with a window stand-in that drops the lines (what the real window costs);
//  - the window thread's CPU time and how late a 10 ms timer on it fires (99th percentile /
//    longest);
//  - peak resident memory of each run (VmHWM, reset before each run).
// Checked after each window run: one result line per recipient, every contact SEND = 1, the
// journal's run finished with every recipient accepted.
//
// --db-dir puts the database elsewhere (a tmpfs takes the shared disk's flushes out of the
// figures).
//
//   bench_main_dispatch [--contacts N] [--inflight 16,64] [--db-dir DIR]
#include "app/TFMain.h"
#include "common/AppPaths.h"
#include "common/Dialogs.h"
#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"
#include "compose/FieldPlaceholders.h"
#include "data/DatabaseCreator.h"
#include "data/Query.h"
#include "data/TDModule.h"
#include "data/Transaction.h"
#include "dispatch/DispatchRun.h"
#include "dispatch/journal/JournalQuery.h"
#include "gui/base/RowDialogs.h"
#include "gui/dispatch/DispatchController.h"
#include "gui/dispatch/DispatchPage.h"
#include "gui/dispatch/WindowThreadCall.h"
#include "gui/message/MessagePage.h"
#include "gui/sending/SendingPage.h"
#include "support/AppFolder.h"

#include "shared/LargeGroup.h"
#include "shared/SilentDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

const QString templateText = QStringLiteral(u"Уважаемый [NAM]! Ваш заказ готов. Ваш магазин");
constexpr int group = 1;

// Takes the samples by value so sorting leaves the caller's order alone. This is nearest rank:
// index floor(p·n), clamped to the last. With 1000 samples, p 0.99 picks index 990 and p 1.0 gives
// 1000, clamped to 999, the maximum. An empty list gives 0.
double percentile(std::vector<double> v, double p) {
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Covers every thread of this process, the embedded engine included, but not the gateway child.
double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A line of /proc/self/status in kB ("VmHWM", "VmRSS").
long statusKb(const char *key) {
  // A line such as "VmHWM:   12345 kB" is trimmed after the colon and split on spaces, leaving
  // 12345. The result is 0 if the file cannot be opened or the key is absent.
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return 0;
  const QByteArray prefix = QByteArray(key) + ':';
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(prefix))
      return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
  return 0;
}

// The peak starts again from the current size, so each run's VmHWM is its own.
bool resetPeak() {
  // Writing "5" to clear_refs is the kernel's request to reset the peak resident size. The result
  // is false if opening, writing the single byte or flushing fails.
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1 && refs.flush();
}

// std::exit does not unwind the stack, so destructors of local objects are skipped. It can be
// called from inside event-loop slots, as the deadline timer does.
void fail(const QString &text) {
  std::fprintf(stderr, "bench_main_dispatch: %s\n", qPrintable(text));
  std::exit(1);
}

// Polls the event loop until done() holds or the time is up (QTRY-style).
bool waitFor(const std::function<bool()> &done, int ms) {
  // done() is checked before the first wait, so a condition that already holds returns at once.
  // Each pass handles events for up to 50 ms, so the limit can be overrun by about one pass.
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::yieldCurrentThread();
  }
  return true;
}

// Returns the first column of the first row. The transaction is not given a commit ending here.
QVariant scalar(Attachment &db, const QString &sql) {
  Transaction tr(db);
  Query q(tr, sql);
  q.execute();
  return q.value(0);
}

// Commits explicitly, so the change is visible to the runs that follow.
void execute(Attachment &db, const QString &sql) {
  Transaction tr(db, Transaction::Ending::Commit);
  Query(tr, sql).execute();
  tr.commit();
}

// The demo gateway in a process of its own, its printout thrown away.
class DemoGateway {
public:
  // No fixed port is given. The gateway writes its address into a file in dir_, and the
  // constructor waits for that file before going on.
  DemoGateway() {
    process_.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/brisklane-demo-gateway"));
    process_.setArguments({"--port", "0", "--delivery-seconds", "0", "--url-file", dir_.filePath("url")});
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start();
    if (!process_.waitForStarted())
      fail(QStringLiteral("the demo gateway did not start: ") + process_.errorString());
    // Waiting up to 30 s, url() returns an empty string until the file exists and holds text.
    if (!waitFor([this] { return !url().isEmpty(); }, 30000))
      fail(QStringLiteral("the demo gateway wrote no address"));
    // Requires a loopback address, so every message of the run stays on this machine.
    if (!url().startsWith(QLatin1String("http://127.0.0.1:")))
      fail(QStringLiteral("the demo gateway is not on loopback: ") + url());
  }
  // Asks the gateway to stop, waits up to 10 s, then kills it and waits for it to exit.
  ~DemoGateway() {
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
      process_.kill();
      process_.waitForFinished();
    }
  }
  // Reads the file again on every call rather than caching it. An unreadable file gives an empty
  // string.
  QString url() const {
    QFile file(dir_.filePath("url"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
  }
  qint64 pid() const { return process_.processId(); }

private:
  // dir_ is declared before process_, so it exists when the constructor builds the url path and is
  // removed only after the process object is destroyed.
  QTemporaryDir dir_;
  QProcess process_;
};

// CPU seconds the demo gateway has used so far (utime + stime of /proc/PID/stat).
double childCpuSeconds(qint64 pid) {
  // A gateway that has already exited gives 0. The command name in stat can contain spaces and
  // parentheses, so fields are taken from after the last ')'.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly))
    return 0;
  const QByteArray text = stat.readAll();
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  // Fields after the name start at "state" (3rd field): utime is the 14th, stime the 15th.
  return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// The window thread's answer time: how late a 10 ms timer fires while a run goes.
class Ticker {
public:
  // The first tick only starts since_. Each later tick records how far past 10 ms it came, clamped
  // at 0: a gap of 13.4 ms records 3.4. Ties on the longest keep the later tick. The timer fires
  // only while the window thread's event loop runs, so a blocked loop shows up as lateness.
  Ticker() {
    run_.start();
    tick_.setInterval(10);
    QObject::connect(&tick_, &QTimer::timeout, [this] {
      if (since_.isValid()) {
        lateness.push_back(std::max(0.0, double(since_.nsecsElapsed()) / 1e6 - 10.0));
        if (lateness.back() >= longest_) {
          longest_ = lateness.back();
          longestEndedAt = double(run_.nsecsElapsed()) / 1e9;
        }
      }
      since_.restart();
    });
    tick_.start();
  }
  // One entry for each tick after the first, in milliseconds.
  std::vector<double> lateness;
  // The time of the tick that closed the longest gap, measured from construction. around
  // constructs the Ticker just before the run, so this is the time into the run.
  double longestEndedAt = 0; // seconds into the run

private:
  QTimer tick_;
  QElapsedTimer run_;
  double longest_ = 0;
  QElapsedTimer since_;
};

// perSecond returns n / seconds; for example, 100000 recipients in 40 s gives 2500 per second.
struct Measure {
  double seconds = 0;
  double windowCpu = 0;  // the window thread's CPU seconds
  double processCpu = 0; // the whole process, the embedded engine included
  double gatewayCpu = 0; // the demo gateway process
  // lateMaxAt is copied from Ticker::longestEndedAt.
  double lateP99 = 0, lateMax = 0, lateMaxAt = 0;
  long peakKb = 0, startKb = 0;
  double firstLine = 0; // seconds until the first result line was shown
  double perSecond(int n) const { return n / seconds; }
};

// The window of the program without its widgets, as bench_dispatch has it: every step is a
// blocking call onto the window thread; the lines are counted and dropped.
class DroppingWindow : public DispatchWindow {
public:
  // The worker thread calls these overrides. Each one hops onto the thread of context_, the
  // QObject standIn creates on the main thread, so lines and firstLine change only there.
  DroppingWindow(QObject &context, RunInputs inputs) : context_(context), inputs_(std::move(inputs)) {}
  int lines = 0;
  QElapsedTimer clock;
  double firstLine = 0;

  void setBusy(bool) override {
    onWindowThread(context_, [] {});
  }
  void reopenContacts() override {
    onWindowThread(context_, [] {});
  }
  RunInputs runInputs() override {
    return onWindowThread(context_, [this] { return inputs_; });
  }
  RecipientInputs recipientInputs() override {
    return onWindowThread(context_, [] {
      // These are the same login and password main types into the gateway page, so both runs use
      // one account.
      return RecipientInputs{QStringLiteral("shop"), QStringLiteral("pw"), false};
    });
  }
  void RunStarted(int, const RunCounts &) override {
    onWindowThread(context_, [] {});
  }
  void RecipientsDone(const QStringList &shown, const RunCounts &) override {
    // shown is captured by reference; this holds up because the call onto the window thread blocks
    // until the lambda has run. firstLine is taken from the first non-empty batch.
    onWindowThread(context_, [&] {
      if (lines == 0 && !shown.isEmpty())
        firstLine = double(clock.nsecsElapsed()) / 1e9;
      lines += int(shown.size());
    });
  }
  void RunFinished(const RunEnd &) override {
    onWindowThread(context_, [] {});
  }

private:
  QObject &context_;
  RunInputs inputs_;
};

struct Sample {
  double at = 0;
  QString figures;
  int progress = 0;
  long rssKb = 0;
};

class Bench {
public:
  Bench(int contacts, TDModule &module, TFMain &window, DemoGateway &gateway, SilentDialogs &dialogs,
        const CurrentLanguage &language)
      : n_(contacts), module_(module), window_(window), gateway_(gateway), dialogs_(dialogs),
        language_(language) {}

  void setInFlight(int w) {
    execute(module_.KyvBase, QStringLiteral("UPDATE RB_OPTIONS SET INFLIGHT = %1").arg(w));
  }

  // The same recipients through DispatchRun on a worker, the lines dropped.
  Measure standIn(int w) {
    setInFlight(w);
    // These are the inputs the window would gather: the template, the language with the database's
    // placeholders, the group alone as the scope, and the gateway channel.
    RunInputs inputs;
    inputs.templateText = templateText;
    inputs.language = LanguageSet().withPlaceholders(readFieldPlaceholders(module_.KyvBase).table);
    inputs.scope.all = false;
    inputs.scope.group = true;
    inputs.scope.groupId = group;
    inputs.channel = dispatch_channel::Gateway;
    QObject context;
    DroppingWindow stand(context, inputs);
    DispatchRun run(module_.KyvBase, stand);
    Measure m;
    bool failed = false;
    // Exceptions are caught inside the thread, where an uncaught one would end the program. failed
    // is read only after wait(), once the thread has ended.
    QThread *worker = QThread::create([&] {
      try {
        run.perform();
      } catch (const std::exception &e) {
        std::fprintf(stderr, "stand-in run failed: %s\n", e.what());
        failed = true;
      }
    });
    // This loop runs on the main thread and serves the worker's calls onto it. The connection is
    // made before the thread starts, so finished cannot be missed.
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    m = around([&] {
      stand.clock.start();
      worker->start();
      loop.exec();
    });
    // QThread::create hands back a thread with no parent, so it is deleted here after it has
    // finished.
    worker->wait();
    delete worker;
    m.firstLine = stand.firstLine;
    if (failed)
      fail(QStringLiteral("the stand-in's run failed"));
    if (stand.lines != n_)
      fail(QStringLiteral("the stand-in got %1 lines of %2").arg(stand.lines).arg(n_));
    checkJournal(run.lastRun());
    return m;
  }

  // The start button of the main window; the run's figures sampled about every second.
  Measure throughWindow(int w) {
    setInFlight(w);
    DispatchPage &page = *window_.TS5;
    DispatchController &controller = *window_.dispatchController();
    // After the run, the button must read this caption again.
    const QString caption = page.tbStart->text();
    // The counter is compared after the run; any dialog shown during the run fails the bench.
    const int messagesBefore = dialogs_.messages;
    QEventLoop loop;
    QObject::connect(&controller, &DispatchController::runEnded, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    std::vector<Sample> samples;
    QTimer sampler;
    sampler.setInterval(1000);
    // A sample is taken every second. Samples 1, 16, 31 and so on are also printed to stderr as
    // live progress.
    QObject::connect(&sampler, &QTimer::timeout, [&] {
      samples.push_back({double(clock.elapsed()) / 1000.0, page.lbRunFigures->text(), page.pbSend->value(),
                         statusKb("VmRSS")});
      const Sample &s = samples.back();
      if (samples.size() % 15 == 1)
        std::fprintf(stderr, "  %5.1f s  bar %6d/%d  %s  (VmRSS %ld MB)\n", s.at, s.progress,
                     page.pbSend->maximum(), qPrintable(s.figures), s.rssKb / 1024);
    });
    double firstLine = 0;
    // An empty QTextDocument still has one block, so isEmpty() rather than the block count tells
    // when the first line has arrived.
    QObject::connect(page.mmResult->document(), &QTextDocument::blockCountChanged, &loop, [&] {
      if (firstLine == 0 && !page.mmResult->document()->isEmpty())
        firstLine = double(clock.nsecsElapsed()) / 1e9;
    });
    // If the one-hour deadline passes, fail() exits from inside the loop.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop,
                     [&] { fail(QStringLiteral("the run did not end in time")); });
    Measure m = around([&] {
      clock.start();
      sampler.start();
      deadline.start(3600 * 1000);
      // The run is started by a real mouse click on the button, not by calling the controller.
      QTest::mouseClick(page.tbStart, Qt::LeftButton);
      loop.exec();
    });
    sampler.stop();
    deadline.stop();
    m.firstLine = firstLine;

    // The run shown to its end, every line in the list, every row and the journal.
    if (page.tbStart->text() != caption)
      fail(QStringLiteral("the start button still reads %1").arg(page.tbStart->text()));
    if (dialogs_.messages != messagesBefore)
      fail(QStringLiteral("the run showed %1 message(s)").arg(dialogs_.messages - messagesBefore));
    // Exactly n_ blocks means one line per recipient and no extra trailing block.
    const int blocks = page.mmResult->document()->blockCount();
    if (blocks != n_)
      fail(QStringLiteral("the result list has %1 lines for %2 recipients").arg(blocks).arg(n_));
    // The first line must carry the delivery-success wording.
    if (!page.mmResult->document()->firstBlock().text().contains(QStringLiteral(u"доставлено успешно")))
      fail(QStringLiteral("unexpected first line: ") + page.mmResult->document()->firstBlock().text());
    if (page.pbSend->value() != n_ || page.pbSend->maximum() != n_)
      fail(QStringLiteral("the progress bar shows %1 of %2")
               .arg(page.pbSend->value())
               .arg(page.pbSend->maximum()));
    // The expected summary is the language's template filled with n_ and then two zeros.
    const QString summary = language_.texts()->stRunSummary.arg(n_).arg(0).arg(0);
    if (page.lbRunSummary->text() != summary)
      fail(QStringLiteral("the summary reads %1").arg(page.lbRunSummary->text()));
    const int sent =
        scalar(module_.KyvBase,
               QStringLiteral("SELECT COUNT(*) FROM CONTACTS WHERE IDGROUP = %1 AND SEND = 1").arg(group))
            .toInt();
    if (sent != n_)
      fail(QStringLiteral("%1 contacts of %2 have SEND = 1").arg(sent).arg(n_));
    checkJournal(controller.run().lastRun());

    // The live figures moved: a few samples through the run, the last figures at the end.
    QStringList distinct;
    int backwards = 0;
    // Collects the distinct figure texts and counts how many times the bar value fell from one
    // sample to the next.
    for (size_t i = 0; i < samples.size(); ++i) {
      if (!distinct.contains(samples[i].figures))
        distinct << samples[i].figures;
      if (i > 0 && samples[i].progress < samples[i - 1].progress)
        ++backwards;
    }
    std::printf(
        "W %d through the window: %zu samples, %lld distinct figure texts, the bar went back %d times\n", w,
        samples.size(), qlonglong(distinct.size()), backwards);
    // Prints up to 6 samples evenly spaced. With 40 samples, k·39/5 gives indices 0, 7, 15, 23, 31
    // and 39. The shown == 1 case avoids dividing by zero, and with no samples nothing is printed.
    const size_t shown = std::min<size_t>(6, samples.size());
    for (size_t k = 0; k < shown; ++k) {
      const Sample &s = samples[shown == 1 ? 0 : k * (samples.size() - 1) / (shown - 1)];
      std::printf("  %6.1f s  bar %6d/%d  %s\n", s.at, s.progress, n_, qPrintable(s.figures));
    }
    std::printf("  end      bar %6d/%d  %s  |  %s\n", page.pbSend->value(), n_,
                qPrintable(page.lbRunFigures->text()), qPrintable(page.lbRunSummary->text()));
    // A change in the figures is only required when at least 3 samples were taken, since a short
    // run may not show one.
    if (samples.size() >= 3 && distinct.size() < 2)
      fail(QStringLiteral("the live figures never changed"));
    if (backwards)
      fail(QStringLiteral("the progress bar went back"));
    return m;
  }

private:
  // Order matters here. The starting RSS is read before the peak reset. The Ticker is built after
  // the reset and before the CPU baselines are taken. The peak is read right after work(). The
  // Ticker is destroyed on return, so its samples cover this run only.
  template <class Work> Measure around(Work &&work) {
    Measure m;
    m.startKb = statusKb("VmRSS");
    if (!resetPeak())
      std::fprintf(stderr, "cannot reset VmHWM: the peak is the process's\n");
    Ticker ticker;
    const double cpu0 = threadCpuSeconds(), proc0 = processCpuSeconds(),
                 gw0 = childCpuSeconds(gateway_.pid());
    QElapsedTimer t;
    t.start();
    work();
    m.seconds = double(t.nsecsElapsed()) / 1e9;
    m.windowCpu = threadCpuSeconds() - cpu0;
    m.processCpu = processCpuSeconds() - proc0;
    m.gatewayCpu = childCpuSeconds(gateway_.pid()) - gw0;
    m.peakKb = statusKb("VmHWM");
    m.lateP99 = percentile(ticker.lateness, 0.99);
    m.lateMax = percentile(ticker.lateness, 1.0);
    m.lateMaxAt = ticker.longestEndedAt;
    return m;
  }

  // The run must be Finished, with both the accepted count and the recipient count equal to n_.
  void checkJournal(qint32 run) {
    const RunSummary s = JournalQuery(module_.KyvBase).summary(run);
    if (s.run.state != journal::RunState::Finished || s.accepted() != n_ || s.recipients() != n_)
      fail(QStringLiteral("journal run %1: state %2, %3 accepted of %4")
               .arg(run)
               .arg(int(s.run.state))
               .arg(s.accepted())
               .arg(s.recipients()));
  }

  int n_;
  TDModule &module_;
  TFMain &window_;
  DemoGateway &gateway_;
  SilentDialogs &dialogs_;
  const CurrentLanguage &language_;
};

// Prints one line per run and flushes straight away, so each result appears while the next run is
// still going.
void report(const char *what, int w, int n, const Measure &m) {
  std::printf("%-22s W %2d: %7.1f s  %6.0f recipients/s  window thread CPU %6.1f s  process CPU %6.1f s  "
              "gateway CPU %5.1f s  timer lateness p99 %5.1f ms / longest %6.1f ms (ending %.1f s in)  VmRSS "
              "at start %ld MB, "
              "VmHWM %ld MB  first line after %.1f s\n",
              what, w, m.seconds, m.perSecond(n), m.windowCpu, m.processCpu, m.gatewayCpu, m.lateP99,
              m.lateMax, m.lateMaxAt, m.startKb / 1024, m.peakKb / 1024, m.firstLine);
  std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
  // An existing QT_QPA_PLATFORM is kept; otherwise the window is drawn offscreen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Both spellings are set so that HTTP clients reading either variable reach the loopback gateway
  // directly.
  qputenv("no_proxy", "127.0.0.1,localhost");
  qputenv("NO_PROXY", "127.0.0.1,localhost");
  QTemporaryDir config; // the operator's own settings are never touched
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  qputenv("BL_SOURCE_DIR", BL_BENCH_SOURCE_DIR);
  QApplication app(argc, argv);
  int contacts = 100000;
  std::vector<int> inFlight{16, 64};
  QString dbDir = QDir::tempPath();
  // Each flag takes the next argument as its value, and unknown arguments are ignored. --contacts
  // has a floor of 100, and a non-number becomes 100. Each --inflight entry is clamped to 1..256,
  // so "8,x" gives {8, 1}.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--contacts")
      contacts = std::max(100, std::atoi(argv[i + 1]));
    if (std::string(argv[i]) == "--db-dir")
      dbDir = QString::fromLocal8Bit(argv[i + 1]);
    if (std::string(argv[i]) == "--inflight") {
      inFlight.clear();
      for (const QString &w : QString::fromLocal8Bit(argv[i + 1]).split(u','))
        inFlight.push_back(std::clamp(w.toInt(), 1, 256));
    }
  }

  SilentDialogs dialogs;
  // The gateway is started first because its address has to be written into kyv.ini.
  DemoGateway gateway;
  AppFolder folder;
  folder.copyShippedFiles();
  // The ini file is written before the language files are reloaded and before the window is built.
  folder.writeText("kyv.ini", "[params]\r\nLang=English\r\n[gateway]\r\nUrl=" + gateway.url() + "\r\n");
  reloadLangFiles();

  // QTemporaryDir replaces the XXXXXX with a unique name, and the folder is removed when dir goes
  // out of scope.
  QTemporaryDir dir(dbDir + QStringLiteral("/bench_main_dispatch-XXXXXX"));
  if (!dir.isValid())
    fail(QStringLiteral("cannot make a folder in ") + dbDir);
  const QString path = dir.filePath(QStringLiteral("bench.fdb"));
  DatabaseCreator::create(path, false);
  TDModule module;
  module.openAt(path);
  {
    QElapsedTimer t;
    t.start();
    Transaction tr(module.KyvBase, Transaction::Ending::Commit);
    // The group row's ID 1 matches group.
    Query(tr, QStringLiteral(u"INSERT INTO LISTGROUPS (ID, NAME) VALUES (1, 'Клиенты')")).execute();
    // All contacts are inserted in this single transaction, and only that time is reported.
    fillLargeGroup(tr, group, contacts);
    tr.commit();
    std::fprintf(stderr, "%d contacts made in %.1f s\n", contacts, double(t.elapsed()) / 1000.0);
  }
  module.openAt(path);

  CurrentLanguage language;
  RowDialogs rowDialogs(module, dialogs, language);
  TFMain window(dialogs, language, &module, &rowDialogs);
  window.resize(1280, 800);
  window.show();
  // Lets the window finish showing before any input is sent.
  QCoreApplication::processEvents();

  // The operator's steps: the template, the group as the scope, the account, the dispatch page.
  window.lbContactsClick(window.lbTemplate);
  // The template box takes focus so the key events below go into it.
  window.TS2->mmTemplate->setFocus();
  // Each character is sent as its own key event carrying its text. The result is then checked
  // against templateText.
  for (QChar c : templateText)
    QTest::sendKeyEvent(QTest::Click, window.TS2->mmTemplate, Qt::Key_unknown, QString(c), Qt::NoModifier);
  if (window.TS2->mmTemplate->toPlainText() != templateText)
    fail(QStringLiteral("the template reads ") + window.TS2->mmTemplate->toPlainText());
  // Makes the group the current row of the groups data set. Afterwards the tick is checked to have
  // taken that group's ID.
  if (!module.IBGroups.locate("ID", group))
    fail(QStringLiteral("no group"));
  QTest::mouseClick(window.TS2->cbGroup, Qt::LeftButton);
  if (!window.Selection.groupTicked() || window.Selection.groupId().toInt() != group)
    fail(QStringLiteral("the group is not the scope"));
  window.lbContactsClick(window.lbTypeSend);
  window.TS4->PCSet->setCurrentIndex(SendingPage::GatewayIndex);
  QTest::keyClicks(window.TS4->edLoginSh, QStringLiteral("shop"));
  QTest::keyClicks(window.TS4->edPassSh, QStringLiteral("pw"));
  window.lbContactsClick(window.lbSend);
  QCoreApplication::processEvents();
  // Bench dereferences the controller, so it must exist once the dispatch page is open.
  if (!window.dispatchController())
    fail(QStringLiteral("the window has no dispatch"));

  Bench bench(contacts, module, window, gateway, dialogs, language);
  std::vector<std::tuple<int, Measure, Measure>> results;
  for (int w : inFlight) {
    std::fprintf(stderr, "stand-in, W %d\n", w);
    // Each window run comes right after its baseline at the same W.
    const Measure base = bench.standIn(w);
    report("stand-in (lines dropped)", w, contacts, base);
    std::fprintf(stderr, "window, W %d\n", w);
    const Measure win = bench.throughWindow(w);
    report("main window", w, contacts, win);
    results.emplace_back(w, base, win);
  }

  // Writes a markdown table in which each ratio is the window run's figure divided by its
  // baseline.
  std::printf("\n| benchmark | baseline | measured | ratio |\n|---|---|---|---|\n");
  for (const auto &[w, base, win] : results) {
    std::printf(
        "| bench_main_dispatch: the main window sends %d contacts to the demo gateway process, %d in the "
        "air, recipients/s from the click to the end shown, every line listed, every row and the journal "
        "checked (baseline: the same recipients through DispatchRun with a stand-in window that drops "
        "the lines, run just before) | %.0f /s | %.0f /s | %.2f |\n",
        contacts, w, base.perSecond(contacts), win.perSecond(contacts),
        win.perSecond(contacts) / base.perSecond(contacts));
    std::printf(
        "| bench_main_dispatch, %d in the air: the window thread's CPU time (same baseline) | %.1f s | "
        "%.1f s | %.2f |\n",
        w, base.windowCpu, win.windowCpu, win.windowCpu / base.windowCpu);
    // This row has no ratio; it shows both lateness figures side by side.
    std::printf(
        "| bench_main_dispatch, %d in the air: a 10 ms window timer's lateness, 99th percentile / longest "
        "(same baseline) | %.1f / %.1f ms | %.1f / %.1f ms | - |\n",
        w, base.lateP99, base.lateMax, win.lateP99, win.lateMax);
    std::printf("| bench_main_dispatch, %d in the air: from the click to the first result line, the run's "
                "opening (status reset and journal rows of every recipient, one transaction) included (same "
                "baseline) | %.1f s | %.1f s | %.2f |\n",
                w, base.firstLine, win.firstLine, win.firstLine / base.firstLine);
    // If resetPeak failed, both figures are the peak of the whole process rather than of each run.
    std::printf(
        "| bench_main_dispatch, %d in the air: peak resident memory of the run, VmHWM (same baseline) | "
        "%ld MB | %ld MB | %.2f |\n",
        w, base.peakKb / 1024, win.peakKb / 1024, double(win.peakKb) / double(base.peakKb));
  }
  return 0;
}
