/*
 * Compares the built-in schema script with the database's system tables and runs what is absent.
 * missingStatements walks the script's statements, recognises each CREATE of a table, generator,
 * sequence or index, and looks the object up by name. For tables that exist, it checks each
 * declared column. apply runs the result in one transaction that rolls back by default and commits
 * only after every statement has succeeded.
 */
#include "data/SchemaUpgrade.h"

#include "common/SqlLexer.h"
#include "data/Attachment.h"
#include "data/DatabaseCreator.h"
#include "data/Query.h"
#include "data/Transaction.h"

#include <QRegularExpression>

namespace {

// What a CREATE statement makes: its kind's system table and the object's name.
struct Created {
  QString lookup; // a select of the object's name in the system tables
  QString name;
  // Only tables get their declared columns checked one by one.
  bool table = false;
  qsizetype end = 0; // where the name ends in the statement
};

std::optional<Created> createdBy(const QString &statement) {
  // The match is anchored at the first code character, so a statement that opens with comments
  // still matches; a quoted name is not matched by \w+, so such a statement yields nothing and is
  // skipped.
  static const QRegularExpression create(
      QStringLiteral(R"(CREATE\s+(TABLE|GENERATOR|SEQUENCE|(?:UNIQUE\s+)?INDEX)\s+(\w+))"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m =
      create.match(statement, SqlLexer::codeStart(statement), QRegularExpression::NormalMatch,
                   QRegularExpression::AnchorAtOffsetMatchOption);
  if (!m.hasMatch())
    return std::nullopt;
  const QString kind = m.captured(1).toUpper();
  QString lookup;
  // GENERATOR and SEQUENCE both fall to the RDB$GENERATORS lookup; "UNIQUE INDEX" is caught by its
  // INDEX ending.
  if (kind == QLatin1String("TABLE"))
    lookup = QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE TRIM(RDB$RELATION_NAME) = :NAME");
  else if (kind.endsWith(QLatin1String("INDEX")))
    lookup = QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE TRIM(RDB$INDEX_NAME) = :NAME");
  else
    lookup = QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE TRIM(RDB$GENERATOR_NAME) = :NAME");
  // The name is upper-cased to compare with how unquoted names are stored; TRIM in the lookup
  // drops the stored name's trailing blanks.
  return Created{lookup, m.captured(2).toUpper(), kind == QLatin1String("TABLE"), m.capturedEnd(2)};
}

// A column of a CREATE TABLE: its name as the system tables hold it and its definition.
struct DeclaredColumn {
  QString name;
  QString definition;
};

// The columns a CREATE TABLE declares, in order; its table constraints are left out.
QList<DeclaredColumn> columnsOf(const QString &statement, const Created &table) {
  static const QRegularExpression item(QStringLiteral(R"((("[^"]+")|[\w$]+))"));
  static const QStringList constraints{QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"),
                                       QStringLiteral("UNIQUE"), QStringLiteral("FOREIGN"),
                                       QStringLiteral("CHECK")};
  // The column list runs from the first '(' after the table name to the statement's last ')'. For
  // "CREATE TABLE T (A INT, B VARCHAR(10), PRIMARY KEY (A))", splitList yields three items and the
  // PRIMARY one is skipped.
  const qsizetype open = statement.indexOf(u'(', table.end);
  const qsizetype close = statement.lastIndexOf(u')');
  if (open < 0 || close < open)
    return {};
  QList<DeclaredColumn> columns;
  for (const QString &piece : DatabaseCreator::splitList(statement.sliced(open + 1, close - open - 1))) {
    const QRegularExpressionMatch m =
        item.match(piece, SqlLexer::codeStart(piece), QRegularExpression::NormalMatch,
                   QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch() || constraints.contains(m.captured(1).toUpper()))
      continue;
    // A quoted name is kept as written, an unquoted one as the engine stores it.
    const QString name = m.hasCaptured(2) ? m.captured(2).sliced(1).chopped(1) : m.captured(1).toUpper();
    // The definition starts at the name, leaving out any leading comment, so it can follow ALTER
    // TABLE ... ADD as written.
    columns << DeclaredColumn{name, piece.sliced(m.capturedStart(1))};
  }
  return columns;
}

bool hasColumn(Transaction &transaction, const QString &table, const QString &column) {
  Query q(transaction,
          QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS\n"
                         "WHERE TRIM(RDB$RELATION_NAME) = :TABLE AND TRIM(RDB$FIELD_NAME) = :NAME"));
  q.setParam(QStringLiteral("TABLE"), table);
  q.setParam(QStringLiteral("NAME"), column);
  q.execute();
  return !q.row().isEmpty();
}

bool exists(Transaction &transaction, const Created &object) {
  Query q(transaction, object.lookup);
  q.setParam(QStringLiteral("NAME"), object.name);
  q.execute();
  return !q.row().isEmpty();
}

bool isRefusal(const DatabaseErrorBase &e) {
  constexpr qint64 noPermission = 335544352; // isc_no_priv: no permission for an access
  constexpr qint64 noPrivilege = 335545094;  // isc_dyn_no_priv: no privilege for a metadata change
  return e.hasCode(noPermission) || e.hasCode(noPrivilege) || e.sqlState() == QLatin1String("28000");
}

} // namespace

QStringList SchemaUpgrade::missingStatements(Attachment &db) {
  // The commit ending suits a transaction that only reads system tables.
  Transaction transaction(db, Transaction::Ending::Commit);
  QStringList missing;
  for (const QString &statement : DatabaseCreator::splitScript(DatabaseCreator::schemaScript())) {
    const std::optional<Created> object = createdBy(statement);
    if (!object)
      continue;
    // A missing object takes its whole CREATE statement, so its columns are not checked
    // separately.
    if (!exists(transaction, *object)) {
      missing << statement;
      continue;
    }
    if (!object->table)
      continue;
    for (const DeclaredColumn &column : columnsOf(statement, *object))
      if (!hasColumn(transaction, object->name, column.name))
        missing << QStringLiteral("ALTER TABLE %1 ADD %2").arg(object->name, column.definition);
  }
  return missing;
}

int SchemaUpgrade::apply(Attachment &db) {
  const QStringList missing = missingStatements(db);
  if (missing.isEmpty())
    return 0;
  // The rollback ending means that an exception escaping before commit also discards every
  // statement already run.
  Transaction transaction(db, Transaction::Ending::Rollback);
  try {
    for (const QString &statement : missing) {
      Query q(transaction, statement);
      q.execute();
    }
    transaction.commit();
  } catch (const DatabaseErrorBase &e) {
    transaction.rollback();
    // Only a permission refusal is turned into SchemaUpgradeRefused, keeping the engine's text,
    // SQL state and codes; any other error is rethrown unchanged.
    if (isRefusal(e))
      throw SchemaUpgradeRefused(e.text(), e.sqlState(), e.codes());
    throw;
  }
  // The count is of statements: each missing object and each missing column adds one.
  return int(missing.size());
}
