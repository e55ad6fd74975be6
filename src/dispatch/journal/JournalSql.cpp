#include "dispatch/journal/JournalSql.h"

namespace journal_sql {

QString keysIn(qint32 run, journal::ItemState state) {
  // "+ 0" keeps the engine off the primary key for the later runs: walking (RUNID, CONTACTID)
  // from the run on would pass every item of the run for each recipient. The contact's own
  // index finds its few items at once.
  return QStringLiteral("SELECT I.CONTACTID FROM DISPATCH_ITEMS I WHERE I.RUNID = %1 AND I.STATE = %2 "
                        "AND NOT EXISTS (SELECT 1 FROM DISPATCH_ITEMS L WHERE L.CONTACTID = I.CONTACTID "
                        "AND L.RUNID + 0 > %1)")
      .arg(run)
      .arg(int(state));
}

QString contactsIn(qint32 run, journal::ItemState state) {
  return QStringLiteral("ID IN (") + keysIn(run, state) + QLatin1Char(')');
}

} // namespace journal_sql
