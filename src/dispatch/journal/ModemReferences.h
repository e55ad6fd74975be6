#pragma once
// The modem's message references of a recipient's parts as the journal keeps them (MODEMREFS):
// decimal numbers joined by commas, NULL when there are none.
#include "dispatch/DispatchChannel.h"

#include <QStringList>
#include <QVariant>

inline QVariant modemReferences(const SendOutcome &outcome) {
  if (!outcome.accepted || outcome.references.isEmpty())
    return {};
  QStringList numbers;
  for (int reference : outcome.references)
    numbers.append(QString::number(reference));
  return numbers.join(QLatin1Char(','));
}

inline QList<int> modemReferences(const QVariant &stored) {
  QList<int> references;
  for (const QString &number : stored.toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int reference = number.toInt(&ok);
    if (ok)
      references.append(reference);
  }
  return references;
}
