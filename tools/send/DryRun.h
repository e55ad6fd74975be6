#pragma once
// The messages a run would send, printed instead of sent: for each recipient its number, the
// parts its personalised text takes (the exact count) and the text itself, then the totals. Nothing is
// written to the database.
#include "dispatch/DispatchWindow.h"

#include <cstdio>

class Attachment;

namespace dry_run {

// Returns the number of messages printed. Numbers on the opt-out list are left out, as the
// run leaves them; the parts are counted as the run's channel sends a long text (the modem
// by its long-text setting, longTexts).
int print(Attachment &db, const RunInputs &inputs, LongTextMode longTexts, std::FILE *out);

} // namespace dry_run
