#pragma once
// Recipients of a run picked from the journal: each pick is a select of contact keys, and
// the condition over CONTACTS built on it. Each leaves out the contacts that a later run has
// taken, so that continuing an old run never sends a second message to someone a newer run
// already reached.
#include "dispatch/journal/JournalStates.h"

#include <QString>

namespace journal_sql {

// "SELECT I.CONTACTID FROM DISPATCH_ITEMS I ..." of run's recipients in state, not taken later.
QString keysIn(qint32 run, journal::ItemState state);
// The condition over CONTACTS: "ID IN (" + keysIn + ")".
QString contactsIn(qint32 run, journal::ItemState state);

} // namespace journal_sql
