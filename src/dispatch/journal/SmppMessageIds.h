#pragma once
// The SMSC's message ids of a recipient's parts as the journal keeps them (SMPPIDS): the ids as
// submit_sm_resp gave them, joined by commas, NULL when there are none. An id is an SMSC's
// own text of at most 64 characters; none of the usual forms (decimal, hex, a UUID) holds a
// comma.
#include "dispatch/DispatchChannel.h"

#include <QStringList>
#include <QVariant>

inline QVariant smppMessageIds(const SendOutcome &outcome) {
  if (!outcome.accepted || outcome.messageIds.isEmpty())
    return {};
  return outcome.messageIds.join(QLatin1Char(','));
}

inline QStringList smppMessageIds(const QVariant &stored) {
  return stored.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
}
