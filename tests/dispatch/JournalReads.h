#pragma once
// Reads of the run journal for the dispatch tests, each in a committed transaction of its own.
#include "data/Attachment.h"
#include "data/Query.h"
#include "data/Transaction.h"

#include <QMap>
#include <QVariant>

namespace dispatch_test {

// The journal state of each recipient of run, by contact key.
inline QMap<int, int> itemStates(Attachment &db, int run) {
  Transaction tr(db, Transaction::Ending::Commit);
  Query q(tr, QStringLiteral("SELECT CONTACTID, STATE FROM DISPATCH_ITEMS WHERE RUNID = :R"));
  q.setParam(QStringLiteral("R"), run);
  q.open();
  QMap<int, int> states;
  while (q.fetch())
    states.insert(q.value(0).toInt(), q.value(1).toInt());
  return states;
}

inline QVariant itemState(Attachment &db, int run, int contact) {
  return itemStates(db, run).value(contact, -1);
}

inline int runState(Attachment &db, int run) {
  Transaction tr(db, Transaction::Ending::Commit);
  Query q(tr, QStringLiteral("SELECT STATE FROM DISPATCH_RUNS WHERE ID = :R"));
  q.setParam(QStringLiteral("R"), run);
  q.execute();
  return q.row().isEmpty() ? -1 : q.value(0).toInt();
}

} // namespace dispatch_test
