/*
 * Reads the run journal for display: run rows of DISPATCH_RUNS with counts per state from
 * DISPATCH_ITEMS, the items of one run, and items that no later run has taken. Each call opens its
 * own transaction, which commits when it ends. Counts come from one grouped select over a range of
 * run keys and are placed into their summaries through a map from key to summary.
 */
#include "dispatch/journal/JournalQuery.h"

#include "data/Query.h"
#include "data/Transaction.h"
#include "dispatch/journal/JournalSql.h"
#include "dispatch/journal/RunJournal.h"

#include <QHash>

using journal::ItemState;

int RunSummary::recipients() const {
  int all = 0;
  // Sums every state's count; for example, 5 waiting and 3 accepted give 8.
  for (int c : counts)
    all += c;
  return all;
}

int RunSummary::accepted() const {
  return count(ItemState::Accepted) + count(ItemState::Delivered);
}

namespace {

// Adds the counts of runs from..to, by run key, to the summaries.
void addCounts(Transaction &transaction, QHash<qint32, RunSummary *> &runs, qint32 from, qint32 to) {
  // BETWEEN covers the whole key range, which may include runs not in the map; the lookup below
  // skips those.
  Query q(transaction, QStringLiteral("SELECT RUNID, STATE, COUNT(*) FROM DISPATCH_ITEMS "
                                      "WHERE RUNID BETWEEN :FROM AND :TO GROUP BY RUNID, STATE"));
  q.setParams({{"FROM", from}, {"TO", to}});
  q.open();
  while (q.fetch()) {
    RunSummary *summary = runs.value(q.value(0).toInt());
    const int state = q.value(1).toInt();
    // A row is dropped when its run is not in the map or its state has no slot in counts.
    if (summary && state >= 0 && state < int(summary->counts.size()))
      summary->counts[size_t(state)] = q.value(2).toInt();
  }
}

} // namespace

QList<RunSummary> JournalQuery::latestRuns(int limit) {
  Transaction transaction(db_, Transaction::Ending::Commit);
  Query q(transaction,
          QStringLiteral("SELECT FIRST %1 %2 FROM DISPATCH_RUNS ORDER BY ID DESC").arg(limit).arg(journal_run::columns));
  q.open();
  QList<RunSummary> runs;
  while (q.fetch())
    runs.append({journal_run::fromRow(q), {}});
  if (runs.isEmpty())
    return runs;
  QHash<qint32, RunSummary *> byKey;
  // The map holds pointers into runs, which stays valid because the list is not changed after this
  // point.
  for (RunSummary &summary : runs)
    byKey.insert(summary.run.id, &summary);
  addCounts(transaction, byKey, runs.last().run.id, runs.first().run.id);
  return runs;
}

RunSummary JournalQuery::summary(qint32 runId) {
  // The run row is read through RunJournal, which throws for an unknown key, before the counting
  // transaction opens.
  RunSummary summary{RunJournal(db_).run(runId), {}};
  Transaction transaction(db_, Transaction::Ending::Commit);
  QHash<qint32, RunSummary *> byKey{{runId, &summary}};
  addCounts(transaction, byKey, runId, runId);
  return summary;
}

QList<JournalItem> JournalQuery::itemsWhere(qint32 runId, const QString &condition) {
  Transaction transaction(db_, Transaction::Ending::Commit);
  Query q(transaction, QStringLiteral("SELECT J.CONTACTID, J.PHONE, J.STATE, J.FERROR, J.IDMESSAGE, J.PARTS, J.STAMP, "
                                      "J.SMPPIDS, J.RECEIPT "
                                      "FROM DISPATCH_ITEMS J WHERE J.RUNID = :RUNID%1 ORDER BY J.CONTACTID")
                           .arg(condition));
  q.setParam(QStringLiteral("RUNID"), runId);
  q.open();
  QList<JournalItem> items;
  while (q.fetch())
    items.append({q.value(0).toInt(), q.value(1).toString(), ItemState(q.value(2).toInt()), q.value(3).toInt(),
                  q.value(4), q.value(5).toInt(), q.value(6).toDateTime(), q.value(7).toString(),
                  q.value(8).toString()});
  return items;
}

QList<JournalItem> JournalQuery::items(qint32 runId) {
  return itemsWhere(runId, QString());
}

QList<JournalItem> JournalQuery::unknownItems(qint32 runId) {
  // keysIn supplies, as an IN subselect, the unknown contacts of the run that no later run took.
  return itemsWhere(runId, QStringLiteral(" AND J.CONTACTID IN (%1)").arg(journal_sql::keysIn(runId, ItemState::Unknown)));
}

int JournalQuery::countIn(qint32 runId, ItemState state) {
  Transaction transaction(db_, Transaction::Ending::Commit);
  // Counted over the journal alone: a deleted contact still counts.
  Query q(transaction, QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(journal_sql::keysIn(runId, state)));
  q.execute();
  // execute yields the single row of the count.
  return q.value(0).toInt();
}

int JournalQuery::untried(qint32 runId) {
  return countIn(runId, ItemState::Waiting);
}

int JournalQuery::refused(qint32 runId) {
  return countIn(runId, ItemState::Refused);
}
