/*
 * Builds the two UPDATE statements that write one recipient's outcome into CONTACTS by ID. Only
 * the gateway statement also stores the gateway's message number in IDMESSAGE.
 */
#include "dispatch/StatusSql.h"

namespace status_sql {

QString gatewayOutcome() {
  return QStringLiteral("UPDATE CONTACTS\nSET SEND = :SEND, DATESEND = :DATESEND, TIMESEND = :TIMESEND, "
                        "PARTSEND = :PARTSEND, FERROR = :FERROR, IDMESSAGE = :IDMESSAGE\nWHERE ID = :ID");
}

QString modemOutcome() {
  return QStringLiteral("UPDATE CONTACTS\nSET SEND = :SEND, DATESEND = :DATESEND, TIMESEND = :TIMESEND, "
                        "PARTSEND = :PARTSEND, FERROR = :FERROR\nWHERE ID = :ID");
}

} // namespace status_sql
