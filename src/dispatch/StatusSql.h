#pragma once
// The statements that write a run's outcome into the status columns of CONTACTS, one outcome
// per recipient (the reset before the first message is the recipients' query's).
#include <QString>

namespace status_sql {

QString gatewayOutcome();
QString modemOutcome();

} // namespace status_sql
