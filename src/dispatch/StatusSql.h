#pragma once
// The statements that write a run's outcome into the status columns of CONTACTS: the reset
// of the run's recipients before the first message and one outcome per recipient.
#include <QString>

namespace status_sql {

// The reset of exactly the rows the recipients' condition (recipientCondition: the scope and
// the filter) selects. The message number goes with the other columns, so that a refresh can
// never take an older message's delivery for this run's.
QString reset(const QString &condition);
QString gatewayOutcome();
QString modemOutcome();

} // namespace status_sql
