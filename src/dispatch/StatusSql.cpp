#include "dispatch/StatusSql.h"

namespace status_sql {

QString reset(const QString &condition) {
  const QString sql = QStringLiteral("UPDATE CONTACTS\nSET SEND = 2, DATESEND = NULL, TIMESEND = NULL, "
                                     "PARTSEND = 0, FERROR = 0, IDMESSAGE = NULL");
  return condition.isEmpty() ? sql : sql + QLatin1Char('\n') + condition.trimmed();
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
