// The SMPP channel's speed: a run over N recipients (default 100,000) through the local SMSC
// (tests/support/smsc) with a window of 64 submit_sm in flight, beside the gateway run of the
// same recipients, 64 requests in flight, against the local gateway answering at once; the two
// in turns on the same database in the same process, the table giving the medians. Target: the
// SMPP run at least as fast as the gateway run.
//
//   bench_dispatch_smpp [--recipients N] [--rounds R (default 3)]
//
// The SMSC's npm modules must be in the build folder first: scripts/smsc-peer.sh build.
// TMPDIR=/dev/shm puts the database where a commit costs little.
#include "LocalGateway.h"
#include "support/LocalSmsc.h"

#include "common/AppPaths.h"
#include "compose/FieldPlaceholders.h"
#include "data/Attachment.h"
#include "data/DatabaseCreator.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "dispatch/DispatchRun.h"

#include "shared/AcceptedAnswer.h"
#include "shared/BenchClock.h"
#include "shared/CountingWindow.h"
#include "shared/LargeGroup.h"
#include "shared/Median.h"
#include "shared/TimedPerform.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int wide = 64;

void pointAt(QTemporaryDir &dir, const QString &url) {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
  app_paths::overrideExecutableDir(dir.path());
  QFile ini(dir.filePath(QStringLiteral("kyv.ini")));
  if (!ini.open(QIODevice::WriteOnly))
    throw std::runtime_error("cannot write kyv.ini");
  ini.write(("[gateway]\r\nUrl=" + url + "\r\nNamespace=http://sms.test/ns\r\n").toUtf8());
}

double timedRun(Attachment &db, CountingWindow &window, int channel) {
  window.base.channel = channel;
  DispatchRun run(db, window);
  run.setLimits(SendingLimits{wide, 0});
  return timedPerform(run);
}

// The group, and the options row's SMPP account pointing at the local SMSC: window 64, no
// throughput cap, no receipts asked.
void makeDatabase(const QString &path, int size, quint16 smscPort) {
  DatabaseCreator::create(path);
  Attachment db;
  db.open(path);
  Transaction tr(db, Transaction::Ending::Commit);
  Query(tr, QStringLiteral("INSERT INTO LISTGROUPS (ID, NAME) VALUES (1, 'bench')")).execute();
  fillLargeGroup(tr, 1, size);
  Query(tr,
        QStringLiteral("UPDATE RB_OPTIONS SET SMPPHOST = '127.0.0.1', SMPPPORT = %1, SMPPSYSID = 'bench', "
                       "SMPPPASS = 'bench', SMPPSOURCE = 'Brisklane', SMPPBIND = 1, SMPPWINDOW = %2, "
                       "SMPPRATE = 0, SMPPTLS = 0, SMPPREPORTS = 0")
            .arg(smscPort)
            .arg(wide))
      .execute();
  tr.commit();
  // The back versions the filling left are collected now, not by the first timed run.
  Transaction read(db, Transaction::Ending::Commit, Transaction::Access::ReadOnly);
  Query(read, QStringLiteral("SELECT COUNT(*) FROM CONTACTS WHERE PHONE IS NOT NULL")).execute();
  read.commit();
  db.close();
}

int option(int argc, char **argv, const char *name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0)
      return std::atoi(argv[i + 1]);
  return fallback;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  qputenv("no_proxy", "127.0.0.1,localhost");
  const int recipients = option(argc, argv, "--recipients", 100000);
  const int rounds = option(argc, argv, "--rounds", 3);
  try {
    LocalGateway gateway;
    gateway.setKeepRequests(false);
    gateway.setResponder([](const ReceivedRequest &) {
      return CannedAnswer{200, "OK", "text/xml; charset=utf-8", acceptedAnswer};
    });
    // Counts only: a line per PDU would cost the peer more than the answers.
    LocalSmsc smsc(QJsonObject{{"summary", true}, {"receipts", QJsonObject{{"send", "never"}}}});
    QTemporaryDir dir;
    pointAt(dir, gateway.url());
    QObject context;

    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    const auto made = Clock::now();
    makeDatabase(path, recipients, smsc.port());
    std::fprintf(stderr, "database of %d contacts made in %.1f s\n", recipients,
                 seconds(Clock::now() - made));
    Attachment db;
    db.open(path);
    CountingWindow window(context, 1);
    window.base.language = LanguageSet().withPlaceholders(readFieldPlaceholders(db).table);

    std::vector<double> overGateway, overSmpp;
    int accepted = 0;
    for (int r = 0; r < rounds; ++r) {
      for (const int channel : {dispatch_channel::Gateway, dispatch_channel::Smpp}) {
        const double spent = timedRun(db, window, channel);
        if (window.lines != recipients) {
          std::fprintf(stderr, "expected %d lines, got %ld\n", recipients, window.lines);
          return 1;
        }
        const bool smpp = channel == dispatch_channel::Smpp;
        (smpp ? overSmpp : overGateway).push_back(recipients / spent);
        std::fprintf(stderr, "round %d, %s: %.1f s, %.0f /s\n", r + 1, smpp ? "SMPP" : "gateway", spent,
                     recipients / spent);
        if (smpp) {
          accepted += recipients;
          const auto all = [&](const QJsonObject &s) { return s.value("submit_ok").toInt() >= accepted; };
          if (!smsc.waitForSummary(all)) {
            std::fprintf(stderr, "the SMSC accepted %d submit_sm, expected %d\n",
                         smsc.summary().value("submit_ok").toInt(), accepted);
            return 1;
          }
        }
      }
    }
    const QJsonObject counts = smsc.summary();
    std::fprintf(stderr, "SMSC: %d submit_sm accepted, %d refused, at most %d outstanding, %d binds\n",
                 counts.value("submit_ok").toInt(), counts.value("submit_refused").toInt(),
                 counts.value("max_outstanding").toInt(),
                 counts.value("commands").toObject().value("bind_transceiver").toInt());
    const double base = median(overGateway), measured = median(overSmpp);
    std::printf("| benchmark | baseline | measured | ratio |\n|---|---|---|---|\n");
    std::printf(
        "| bench_dispatch_smpp: SMPP run, %d recipients, window %d, local SMSC answering at once, "
        "recipients/s, median of %d (baseline: the gateway run of the same recipients, %d requests in "
        "flight, local gateway answering at once, in turns; target at least 1) | %.0f /s | %.0f /s | "
        "%.2f |\n",
        recipients, wide, rounds, wide, base, measured, measured / base);
    db.close();
  } catch (const std::exception &e) {
    std::fprintf(stderr, "bench_dispatch_smpp: %s\n", e.what());
    return 1;
  }
  return 0;
}
