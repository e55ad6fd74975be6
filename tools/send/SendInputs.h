#pragma once
// What the window's pages would hold, read from the database by the names the command line
// gives: the group's key, the saved template's and filter's texts, the gateway account of the
// settings row. An unknown name throws UsageError.
#include "SendOptions.h"

#include "dispatch/DispatchWindow.h"

#include <QDate>

class Attachment;

namespace send_inputs {

// The inputs of a new run; today gives the birthday selection.
RunInputs runInputs(Attachment &db, const SendOptions &options, SharedLanguage language, const QDate &today);

// The gateway account and the modem choices the settings pages store.
RecipientInputs recipientInputs(Attachment &db);

} // namespace send_inputs
