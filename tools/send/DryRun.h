#pragma once
// The messages a run would send, printed instead of sent: for each recipient its number, the
// parts its personalised text takes and the text itself, then the totals. Nothing is written
// to the database.
#include "dispatch/DispatchWindow.h"

#include <cstdio>

class Attachment;

namespace dry_run {

// Returns the number of messages printed.
int print(Attachment &db, const RunInputs &inputs, std::FILE *out);

// The parts a text goes out in (as the modem splits it, and the gateway counts it).
int partsOf(const QString &text);

} // namespace dry_run
