/*
 * Reads a run's concurrency and rate limits from the first options row, pulling stored values into
 * range.
 */
#include "data/SendingLimits.h"

#include "data/Query.h"
#include "data/Transaction.h"

#include <algorithm>

SendingLimits readSendingLimits(Attachment &db) {
  Transaction transaction(db, Transaction::Ending::Commit);
  Query select(transaction, QStringLiteral("SELECT FIRST 1 INFLIGHT, RATECAP\nFROM RB_OPTIONS"));
  select.execute();
  SendingLimits limits;
  if (select.row().isEmpty())
    return limits;
  if (const QVariant inFlight = select.value(0); !inFlight.isNull())
    limits.inFlight = std::clamp(inFlight.toInt(), 1, 256);
  if (const QVariant rateCap = select.value(1); !rateCap.isNull())
    limits.rateCap = std::max(rateCap.toInt(), 0);
  return limits;
}
