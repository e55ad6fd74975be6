#pragma once
// One run as the journal keeps it: when, through which channel, with which template, scope
// and filter, and how it ended.
#include "compose/RecipientQuery.h"
#include "dispatch/journal/JournalStates.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

struct JournalRun {
  qint32 id = 0;
  QDateTime started;
  QDateTime ended; // invalid while running
  int channel = 0; // the sub-page index of the channel: 0 gateway, 1 modem, 2 SMPP
  journal::RunState state = journal::RunState::Running;
  QString templateText;
  bool translit = false;
  RecipientScope scope;
  QString filter;
  QVariant parent; // the run whose refused recipients this one sends again; NULL for none
};

class Query;

namespace journal_run {
// The columns of DISPATCH_RUNS that make a JournalRun, for a select.
extern const QString columns;
// The current row of a select of those columns.
JournalRun fromRow(const Query &query);
} // namespace journal_run
