#include "dispatch/StatusSql.h"

#include "data/DatabaseError.h"

namespace status_sql {

QString reset(const QString &recipientQuery, const QString &columns) {
  const QString select = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM CONTACTS");
  if (columns.isEmpty() || !recipientQuery.startsWith(select))
    throw DatabaseError(
        QStringLiteral("The recipients' query \"%1\" does not select from CONTACTS").arg(recipientQuery));
  const QString condition = recipientQuery.mid(select.size()).trimmed();
  QString sql =
      QStringLiteral("UPDATE CONTACTS\nSET SEND = 2, DATESEND = NULL, TIMESEND = NULL, PARTSEND = 0, "
                     "FERROR = 0, IDMESSAGE = NULL");
  if (!condition.isEmpty())
    sql += QLatin1Char('\n') + condition;
  return sql;
}

QString gatewayOutcome() {
  return QStringLiteral("UPDATE CONTACTS\nSET SEND = :SEND, DATESEND = :DATESEND, TIMESEND = :TIMESEND, "
                        "PARTSEND = :PARTSEND, FERROR = :FERROR, IDMESSAGE = :IDMESSAGE\nWHERE ID = :ID");
}

QString modemOutcome() {
  return QStringLiteral("UPDATE CONTACTS\nSET SEND = :SEND, DATESEND = :DATESEND, TIMESEND = :TIMESEND, "
                        "PARTSEND = :PARTSEND, FERROR = :FERROR\nWHERE ID = :ID");
}

} // namespace status_sql
