/*
 * Lists the DISPATCH_RUNS columns that make a JournalRun and reads one selected row back by
 * position, so fromRow depends on the order of columns.
 */
#include "dispatch/journal/JournalRun.h"

#include "data/Query.h"

namespace journal_run {

const QString columns =
    QStringLiteral("ID, STARTED, ENDED, CHANNEL, STATE, FTEXT, TRANSLIT, ALLGROUPS, IDGROUP, FILT, PARENT");

JournalRun fromRow(const Query &q) {
  JournalRun run;
  run.id = q.value(0).toInt();
  run.started = q.value(1).toDateTime();
  run.ended = q.value(2).toDateTime();
  run.channel = q.value(3).toInt();
  run.state = journal::RunState(q.value(4).toInt());
  run.templateText = q.value(5).toString();
  run.translit = q.value(6).toInt() != 0;
  run.scope.all = q.value(7).toInt() != 0;
  // A NULL IDGROUP means the scope is not limited to one group, and the key is kept exactly as it
  // came.
  run.scope.group = !q.value(8).isNull();
  run.scope.groupId = q.value(8);
  run.filter = q.value(9).toString();
  run.parent = q.value(10);
  return run;
}

} // namespace journal_run
