// The delivery refresh asks only about the messages still pending: one gateway call each,
// however large the contact table. A pass over a database of N contacts (default 1,000,000)
// with 100 messages the gateway accepted and has not reported delivered, beside the same pass
// over a database of 1,000 contacts with the same 100 pending, same run.
//
//   bench_refresh [--contacts N]
#include "LocalGateway.h"

#include "common/AppPaths.h"
#include "data/Attachment.h"
#include "data/DatabaseCreator.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "dispatch/DeliveryRefresh.h"

#include "shared/LargeGroup.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int pending = 100;

// A database of contacts contacts, pending of them sent through the gateway and not yet
// delivered as the journal records them; the rest carry the outcomes of older runs.
void fill(const QString &path, int contacts) {
  DatabaseCreator::create(path);
  Attachment db;
  db.open(path);
  Transaction tr(db, Transaction::Ending::Commit);
  Query(tr, QStringLiteral("INSERT INTO LISTGROUPS (ID, NAME) VALUES (1, 'bench')")).execute();
  fillLargeGroup(tr, 1, contacts);
  Query(tr, QStringLiteral("UPDATE CONTACTS SET IDMESSAGE = ID")).execute();
  Query(tr, QStringLiteral("INSERT INTO DISPATCH_RUNS (ID, STARTED, CHANNEL, STATE, TRANSLIT, ALLGROUPS) "
                           "VALUES (1, CURRENT_TIMESTAMP, 0, 1, 0, 1)"))
      .execute();
  Query(tr, QStringLiteral("UPDATE CONTACTS SET SEND = 1 WHERE ID <= %1").arg(pending)).execute();
  Query(tr, QStringLiteral("INSERT INTO DISPATCH_ITEMS (RUNID, CONTACTID, PHONE, STATE, IDMESSAGE) "
                           "SELECT 1, ID, PHONE, 2, ID FROM CONTACTS WHERE ID <= %1")
                .arg(pending))
      .execute();
  tr.commit();
}

struct Pass {
  double seconds = 0;
  int calls = 0;
  int marked = 0;
};

Pass timedPass(const QString &path, std::atomic<int> &calls) {
  Attachment db;
  db.open(path);
  calls = 0;
  const auto start = std::chrono::steady_clock::now();
  const DeliveryRefresh::Outcome outcome = DeliveryRefresh(db).run();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!outcome.databaseError.isEmpty()) {
    std::fprintf(stderr, "refresh failed: %s\n", qPrintable(outcome.databaseError));
    std::exit(1);
  }
  return {seconds, calls.load(), outcome.marked};
}

int option(int argc, char **argv, const char *name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == name)
      return std::max(pending, std::atoi(argv[i + 1]));
  return fallback;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int contacts = option(argc, argv, "--contacts", 1000000);
  qputenv("no_proxy", "127.0.0.1,localhost");
  QTemporaryDir dir;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
  app_paths::overrideExecutableDir(dir.path());

  std::atomic<int> calls{0};
  LocalGateway gateway;
  gateway.setKeepRequests(false);
  gateway.setResponder([&calls](const ReceivedRequest &r) {
    ++calls;
    return LocalGateway::soapAnswer("VerifySMSStatus", {LocalGateway::argumentOf(r, "smsID"), "st_deliver"});
  });
  QFile ini(dir.filePath(QStringLiteral("kyv.ini")));
  if (!ini.open(QIODevice::WriteOnly))
    return 1;
  ini.write(("[gateway]\r\nUrl=" + gateway.url() + "\r\nNamespace=http://sms.test/ns\r\n").toUtf8());
  ini.close();

  const QString small = dir.filePath(QStringLiteral("small.fdb"));
  const QString large = dir.filePath(QStringLiteral("large.fdb"));
  fill(small, 1000);
  fill(large, contacts);
  const Pass baseline = timedPass(small, calls);
  const Pass measured = timedPass(large, calls);
  if (baseline.calls != pending || measured.calls != pending || measured.marked != pending) {
    std::fprintf(stderr, "expected %d calls and marks, got %d, %d calls and %d marks\n", pending, baseline.calls,
                 measured.calls, measured.marked);
    return 1;
  }
  std::printf("| benchmark | baseline | measured | ratio |\n|---|---|---|---|\n");
  std::printf("| refresh: one pass, %d pending messages among %d contacts: %d gateway calls, pass time "
              "(baseline: the same %d among 1,000 contacts) | %.1f ms | %.1f ms | %.2f |\n",
              pending, contacts, measured.calls, pending, baseline.seconds * 1e3, measured.seconds * 1e3,
              measured.seconds / baseline.seconds);
  return 0;
}
