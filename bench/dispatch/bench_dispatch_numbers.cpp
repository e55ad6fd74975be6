// What reading every number costs a run: a gateway run over N recipients (default 100,000),
// 64 requests in flight, the local gateway answering at once, each number read for the
// default country, checked against the others of the run and sent in E.164; beside the same
// run with the numbers left unread, on the same database in the same process. Half the
// numbers are written the Russian national way ("8 (900) 0000042"), half as "+7900...". The
// sides run in turns, baseline first, and the table gives the medians.
//
//   bench_dispatch_numbers [--recipients N] [--rounds R (default 3)]
#include "LocalGateway.h"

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
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void pointAt(QTemporaryDir &dir, const QString &url) {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
  app_paths::overrideExecutableDir(dir.path());
  QFile ini(dir.filePath(QStringLiteral("kyv.ini")));
  if (!ini.open(QIODevice::WriteOnly))
    throw std::runtime_error("cannot write kyv.ini");
  ini.write(("[gateway]\r\nUrl=" + url + "\r\nNamespace=http://sms.test/ns\r\n").toUtf8());
}

double timedRun(Attachment &db, CountingWindow &window, bool checkNumbers) {
  DispatchRun run(db, window);
  run.setLimits(SendingLimits{64, 0});
  run.setNumberCheck(checkNumbers);
  return timedPerform(run);
}

void makeGroup(const QString &path, int size) {
  DatabaseCreator::create(path);
  Attachment db;
  db.open(path);
  Transaction tr(db, Transaction::Ending::Commit);
  Query(tr, QStringLiteral("INSERT INTO LISTGROUPS (ID, NAME) VALUES (1, 'bench')")).execute();
  fillLargeGroup(tr, 1, size);
  Query(tr, QStringLiteral("UPDATE CONTACTS SET PHONE = '8 (900) ' || LPAD(ID, 7, '0') WHERE MOD(ID, 2) = 0"))
      .execute();
  Query(tr, QStringLiteral("UPDATE RB_OPTIONS SET COUNTRY = 'RU', PHONEFORM = 1")).execute();
  tr.commit();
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
  LocalGateway gateway;
  gateway.setKeepRequests(false);
  gateway.setResponder([](const ReceivedRequest &) {
    return CannedAnswer{200, "OK", "text/xml; charset=utf-8", acceptedAnswer};
  });
  QTemporaryDir dir;
  pointAt(dir, gateway.url());
  QObject context;
  try {
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    makeGroup(path, recipients);
    Attachment db;
    db.open(path);
    CountingWindow window(context, 1);
    window.base.language = LanguageSet().withPlaceholders(readFieldPlaceholders(db).table);
    std::vector<double> unread, read;
    for (int r = 0; r < rounds; ++r) {
      for (const bool check : {false, true}) {
        const double spent = timedRun(db, window, check);
        if (window.lines != recipients) {
          std::fprintf(stderr, "expected %d lines, got %ld\n", recipients, window.lines);
          return 1;
        }
        (check ? read : unread).push_back(recipients / spent);
        std::fprintf(stderr, "round %d, numbers %s: %.1f s\n", r + 1, check ? "read" : "unread", spent);
      }
    }
    const double base = median(unread), measured = median(read);
    std::printf("| benchmark | baseline | measured | ratio |\n|---|---|---|---|\n");
    std::printf(
        "| bench_dispatch_numbers: gateway run, %d recipients, 64 in flight, gateway answering at once, "
        "every number read for RU, checked for repeats and sent in E.164, recipients/s, median of %d "
        "(baseline: the same run with the numbers unread, in turns) | %.0f /s | %.0f /s | %.2f |\n",
        recipients, rounds, base, measured, measured / base);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
