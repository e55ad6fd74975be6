#pragma once
// What the journal holds, for the window and any other reader: the latest runs with the
// count of their recipients in each state, and the recipients of one run. Every read runs
// on a read-only transaction of its own; nothing here writes.
#include "dispatch/journal/JournalRun.h"

#include <QList>

#include <array>

class Attachment;

struct RunSummary {
  JournalRun run;
  std::array<int, 8> counts{}; // recipients by journal::ItemState

  int count(journal::ItemState state) const { return counts[size_t(state)]; }
  int recipients() const;
  // Accepted, whether or not delivery was reported since.
  int accepted() const;
};

struct JournalItem {
  qint32 contactId = 0;
  QString phone;
  journal::ItemState state = journal::ItemState::Waiting;
  qint32 error = 0;
  QVariant messageId;
  qint32 parts = 0;
  QDateTime stamp;
  QString smppIds; // the SMSC's ids of the parts ("5a1f,5a20"), SMPP only
  QString receipt; // the SMSC's receipt that settled it ("UNDELIV err:001"), SMPP only
};

class JournalQuery {
public:
  explicit JournalQuery(Attachment &db) : db_(db) {}

  // The newest runs first, at most limit of them.
  QList<RunSummary> latestRuns(int limit = 100);
  // Throws JournalError for an unknown key.
  RunSummary summary(qint32 runId);
  // Every recipient of the run, in contact order.
  QList<JournalItem> items(qint32 runId);
  // What continuing the run would take up: its unknown recipients, and how many were never
  // tried; the refused that sending again would reach. Recipients a later run has taken
  // are left out of each.
  QList<JournalItem> unknownItems(qint32 runId);
  int untried(qint32 runId);
  int refused(qint32 runId);

private:
  QList<JournalItem> itemsWhere(qint32 runId, const QString &condition);
  int countIn(qint32 runId, journal::ItemState state);

  Attachment &db_;
};
