#pragma once
// The words the dispatch page shows for the journal's states and channels: fixed texts of
// the system, like the grid's status words.
#include "dispatch/journal/JournalQuery.h"
#include "dispatch/journal/JournalStates.h"

#include <QString>

namespace journal_words {

QString runState(journal::RunState state);
QString itemState(journal::ItemState state);
// The state of an item with the SMSC's receipt that settled it, when there is one:
// "не доставлено (UNDELIV err:001)".
QString itemStateOf(const JournalItem &item);
// The message's number (the gateway's) or the SMSC's ids of its parts.
QString messageOf(const JournalItem &item);
QString channel(int index);

} // namespace journal_words
