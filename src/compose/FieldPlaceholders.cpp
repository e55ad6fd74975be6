#include "compose/FieldPlaceholders.h"

#include "data/Query.h"
#include "data/Transaction.h"

#include <QStringList>

// Both reads go by key: a descriptor's position is its column's place in every query, which
// the engine's natural order does not promise.

FieldPlaceholders readFieldPlaceholders(Attachment &db) {
  Transaction tr(db, Transaction::Ending::Commit);
  Query q(tr, QStringLiteral("SELECT FORTEMP, FTYPE, FVISIBLE, FWIDTH, ID, NAMEDISP, NAMEDS, TEMPL\n"
                             "FROM RB_FIELDS\nORDER BY ID"));
  q.open();
  FieldPlaceholders result;
  for (qint32 position = 0; q.fetch(); ++position) {
    if (q.value(7).toInt() != 1)
      continue;
    const QString display = q.value(5).toString();
    result.menu.append({QStringLiteral("MI_") + display, display, position + 1});
    result.table.append({position, q.value(0).toString()});
  }
  return result;
}

QString GetListFields(Attachment &db) {
  Transaction tr(db, Transaction::Ending::Commit);
  Query q(tr, QStringLiteral("SELECT NAMEDS\nFROM RB_FIELDS\nORDER BY ID"));
  q.open();
  QStringList names;
  while (q.fetch())
    names.append(q.value(0).toString());
  if (names.isEmpty())
    return {};
  return names.join(QStringLiteral(", ")) + QStringLiteral(", ID");
}
