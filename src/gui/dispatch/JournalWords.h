#pragma once
// The words the dispatch page shows for the journal's states and channels: fixed texts of
// the system, like the grid's status words.
#include "dispatch/journal/JournalStates.h"

#include <QString>

namespace journal_words {

QString runState(journal::RunState state);
QString itemState(journal::ItemState state);
QString channel(int index);

} // namespace journal_words
