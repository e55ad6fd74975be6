#pragma once
// The statements that write a run's outcome into the status columns of CONTACTS: the reset
// of the run's recipients before the first message and one outcome per recipient.
#include <QString>

namespace status_sql {

// The reset of exactly the rows recipientQuery selects: its condition (the scope and the
// filter) is taken over as it stands. The message number goes with the other columns, so
// that a refresh can never take an older message's delivery for this run's. recipientQuery
// must be "SELECT " + columns + " FROM CONTACTS" with an optional condition; anything else
// throws DatabaseError.
QString reset(const QString &recipientQuery, const QString &columns);
QString gatewayOutcome();
QString modemOutcome();

} // namespace status_sql
