#include "compose/RecipientQuery.h"

#include "compose/FilterCondition.h"

std::optional<QString> recipientCondition(const RecipientScope &scope, const QString &filter) {
  checkFilterCondition(filter);
  if (scope.group) {
    // A missing group leaves the condition incomplete on purpose: the database then refuses
    // the statement instead of sending to a wrong selection.
    const QString group = scope.groupId.isValid() ? QString::number(scope.groupId.toLongLong()) : QString();
    const QString where = QStringLiteral(" WHERE IDGROUP = ") + group;
    return filter.isEmpty() ? where : where + QStringLiteral(" AND (") + filter + QStringLiteral(")");
  }
  if (scope.all)
    return filter.isEmpty() ? QString(QLatin1String("")) : QStringLiteral(" WHERE (") + filter + QStringLiteral(")");
  return std::nullopt;
}

QString recipientQuery(const QString &columns, const RecipientScope &scope, const QString &filter) {
  const std::optional<QString> where = recipientCondition(scope, filter);
  if (!where)
    return {};
  return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM CONTACTS") + *where;
}

QString countQuery(const QString &columns, const RecipientScope &scope) {
  return recipientQuery(columns, scope, QString());
}

QString firstContactQuery(const QString &columns) {
  return QStringLiteral("SELECT FIRST 1 ") + columns + QStringLiteral(" FROM CONTACTS");
}
