// Several modems in one run: 200 recipients through two simulated modems that each answer a
// PDU after 50 ms, beside the same run through one of them, in turns, same process. The
// two-modem run should take at most 0.6 of the one-modem time.
//
//   bench_dispatch_modems [--recipients N] [--rounds R] [--delay MS]
#include "ModemSimulator.h"

#include "common/AppPaths.h"
#include "compose/FieldPlaceholders.h"
#include "data/Attachment.h"
#include "data/DatabaseCreator.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "dispatch/DispatchRun.h"
#include "gsm/PortMap.h"

#include "shared/BenchClock.h"
#include "shared/Median.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Puts every contact in group 1 with a phone of 79 followed by its ID padded to nine digits, so ID
// 42 becomes 79000000042, and sets GSMTIME and INFLIGHT in the same transaction, so the options
// are committed together with the contacts.
void fill(Attachment &db, int contacts) {
  Transaction tr(db, Transaction::Ending::Commit);
  Query(tr, QStringLiteral("INSERT INTO LISTGROUPS (ID, NAME) VALUES (1, 'bench')")).execute();
  Query q(tr, QStringLiteral("INSERT INTO CONTACTS (ID, IDGROUP, PHONE, NAME) VALUES (:ID, 1, :PHONE, :NAME)"));
  for (int id = 1; id <= contacts; ++id) {
    q.setParam(QStringLiteral("ID"), id);
    q.setParam(QStringLiteral("PHONE"), QStringLiteral("79%1").arg(id, 9, 10, QLatin1Char('0')));
    q.setParam(QStringLiteral("NAME"), QStringLiteral("Иван %1").arg(id));
    q.execute();
  }
  Query(tr, QStringLiteral("UPDATE RB_OPTIONS SET GSMTIME = 0, INFLIGHT = 16")).execute();
  tr.commit();
}

// A window without widgets: the run's steps only count the lines.
class CountingWindow : public DispatchWindow {
public:
  // runInputs hands these back directly, with no hop onto another thread, since the run here is
  // performed on the calling thread.
  RunInputs inputs;
  int lines = 0;
  // Filled from RunEnd::channelLost and printed only when the line or message count falls short.
  QString lost;
  void setBusy(bool) override {}
  void reopenContacts() override {}
  RunInputs runInputs() override { return inputs; }
  RecipientInputs recipientInputs() override { return {}; }
  void RunStarted(int, const RunCounts &) override {}
  void RecipientsDone(const QStringList &shown, const RunCounts &) override { lines += int(shown.size()); }
  void RunFinished(const RunEnd &end) override { lost = end.channelLost; }
};

// A modem on COMport whose answer to every PDU comes after delay ms.
std::unique_ptr<ModemSimulator> slowModem(int port, int recipients, int delayMs) {
  // Scripts an answer for every PDU index from 0 to recipients - 1, each carrying message
  // reference i + 1 and sent delayMs late, so one modem can take the whole run or any share of it.
  auto modem = std::make_unique<ModemSimulator>();
  for (int i = 0; i < recipients; ++i)
    modem->scriptPdu(i, {{delayMs, "\r\n+CMGS: " + QByteArray::number(i + 1) + "\r\n\r\nOK\r\n"}});
  // Maps the port number to this simulator's device, so the run's port numbers reach these
  // simulated modems.
  port_map::setMapping(port, modem->devicePath());
  return modem;
}

// One run over the given ports, seconds; exits when a message went missing.
double timedRun(Attachment &db, const RunInputs &base, const QList<int> &ports, int recipients, int delayMs) {
  // The modems are owned here and outlive perform(); a new set is made for each run, so each run
  // starts with fresh scripts and empty message lists.
  std::vector<std::unique_ptr<ModemSimulator>> modems;
  for (const int port : ports)
    modems.push_back(slowModem(port, recipients, delayMs));
  CountingWindow window;
  window.inputs = base;
  // The first port is the main one and the rest go into morePorts: {1, 2} gives portNumber 1 and
  // morePorts {2}.
  window.inputs.portNumber = ports.first();
  window.inputs.morePorts = ports.mid(1);
  DispatchRun run(db, window);
  const auto start = Clock::now();
  run.perform();
  const double elapsed = seconds(Clock::now() - start);
  int received = 0;
  for (const auto &modem : modems) {
    modem->catchUp();
    received += int(modem->messages().size());
  }
  // Only the total across modems is checked, because how recipients are split between the modems
  // is left to the run.
  if (window.lines != recipients || received != recipients) {
    std::fprintf(stderr, "expected %d lines and messages, got %d and %d (%s)\n", recipients, window.lines, received,
                 qPrintable(window.lost));
    std::exit(1);
  }
  return elapsed;
}

// A missing or non-numeric value yields atoi's 0 and then 1, as does any value below 1; a flag
// given as the last argument, with no value after it, is ignored.
int option(int argc, char **argv, const char *name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == name)
      return std::max(1, std::atoi(argv[i + 1]));
  return fallback;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int recipients = option(argc, argv, "--recipients", 200);
  const int rounds = option(argc, argv, "--rounds", 3);
  const int delayMs = option(argc, argv, "--delay", 50);

  QTemporaryDir dir;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
  app_paths::overrideExecutableDir(dir.path());
  const QString path = dir.filePath(QStringLiteral("bench.fdb"));
  DatabaseCreator::create(path);
  Attachment db;
  db.open(path);
  fill(db, recipients);

  RunInputs base;
  base.templateText = QStringLiteral("Уважаемый [NAM]! Ваш заказ готов.");
  base.language = LanguageSet().withPlaceholders(readFieldPlaceholders(db).table);
  base.channel = dispatch_channel::Modem;

  std::vector<double> one, two, ratios;
  // One modem and two alternate within each round, so changes in the machine's load weigh on both
  // alike; each round's ratio is kept on its own.
  for (int round = 0; round < rounds; ++round) {
    const double t1 = timedRun(db, base, {1}, recipients, delayMs);
    const double t2 = timedRun(db, base, {1, 2}, recipients, delayMs);
    one.push_back(t1);
    two.push_back(t2);
    ratios.push_back(t2 / t1);
    std::fprintf(stderr, "round %d: one modem %.2f s, two modems %.2f s, ratio %.2f\n", round + 1, t1, t2, t2 / t1);
  }
  std::printf("| bench_dispatch_modems: modem run, %d recipients, every PDU answered after %d ms, two simulated "
              "modems in one run, median of %d (baseline: the same run through one of them, in turns) | %.2f s | "
              "%.2f s | %.2f |\n",
              recipients, delayMs, rounds, median(one), median(two), median(ratios));
  // Exit code 2 marks a ratio above 0.6, kept apart from the 1 that timedRun exits with when
  // messages go missing: 10 s against 5.5 s gives 0.55 and exit code 0.
  return median(ratios) <= 0.6 ? 0 : 2;
}
