/*
 * Renders SQL for the contacts of a scope and filter. where() joins a group term and the
 * parenthesised filter with AND, and select and resetStatus append that same condition.
 */
#include "compose/RecipientQuery.h"

#include "compose/FilterCondition.h"

#include <QStringList>

RecipientQuery::RecipientQuery(const RecipientScope &scope, const QString &filter)
    : scope_(scope), filter_(filter) {
  // The filter is checked here, so no statement is ever rendered from a refused filter.
  checkFilterCondition(filter_);
}

QString RecipientQuery::where() const {
  QStringList terms;
  // The group term wins when both boxes are ticked. For example, group 7 with filter "A=1 OR B=2"
  // gives "WHERE IDGROUP = 7 AND (A=1 OR B=2)".
  if (scope_.group)
    terms << QStringLiteral("IDGROUP = ") +
                 (scope_.groupId.isValid() ? QString::number(scope_.groupId.toLongLong()) : QString());
  // The parentheses keep an OR of the filter inside the group.
  if (!filter_.isEmpty())
    terms << QLatin1Char('(') + filter_ + QLatin1Char(')');
  // The "all" scope without a filter gives no condition: every contact.
  return terms.isEmpty() ? QString() : QStringLiteral("WHERE ") + terms.join(QStringLiteral(" AND "));
}

QString RecipientQuery::select(const QString &columns) const {
  if (!hasScope())
    return {};
  const QString condition = where();
  const QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM CONTACTS");
  return condition.isEmpty() ? sql : sql + QLatin1Char(' ') + condition;
}

QString RecipientQuery::resetStatus() const {
  if (!hasScope())
    return {};
  const QString condition = where();
  const QString sql = QStringLiteral("UPDATE CONTACTS\nSET SEND = 2, DATESEND = NULL, TIMESEND = NULL, "
                                     "PARTSEND = 0, FERROR = 0, IDMESSAGE = NULL");
  return condition.isEmpty() ? sql : sql + QLatin1Char('\n') + condition;
}

QString firstContactQuery(const QString &columns) {
  // Neither scope nor filter applies here.
  return QStringLiteral("SELECT FIRST 1 ") + columns + QStringLiteral(" FROM CONTACTS");
}
