#pragma once
// A run's recipients as a CSV file (cp1251, CR LF, a title line): contact, phone, state,
// error code, gateway message number, parts and time, quoted as the contact export quotes.
#include "dispatch/journal/JournalQuery.h"

#include <QList>
#include <QString>

namespace run_items_csv {

// Replaces path only once every line is written; throws ExportError with the file
// system's message when it cannot be written.
void write(const QList<JournalItem> &items, const QString &path);

} // namespace run_items_csv
