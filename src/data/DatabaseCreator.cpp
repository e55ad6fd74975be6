/*
 * Creates a database from scripts in the Qt resources: schema, seed and, optionally, demo. Each
 * script is split at semicolons outside quotes and comments. The statements run in one
 * transaction, which COMMIT statements within the script commit midway. A DatabaseError while
 * running the scripts drops the new database and is rethrown.
 */
#include "data/DatabaseCreator.h"

#include "common/SqlLexer.h"
#include "data/Attachment.h"
#include "data/DatabaseError.h"
#include "data/Query.h"
#include "data/Transaction.h"

#include <QFile>
#include <QRegularExpression>

namespace {

QString resourceText(const QString &name) {
  QFile file(QStringLiteral(":/db/") + name);
  if (!file.open(QIODevice::ReadOnly))
    throw DatabaseError(QStringLiteral("The built-in script %1 is missing.").arg(name));
  // Resource scripts are read as UTF-8.
  return QString::fromUtf8(file.readAll());
}

} // namespace

QString DatabaseCreator::schemaScript() {
  return resourceText(QStringLiteral("schema.sql"));
}
QString DatabaseCreator::seedScript() {
  return resourceText(QStringLiteral("seed.sql"));
}
QString DatabaseCreator::demoScript() {
  return resourceText(QStringLiteral("demo.sql"));
}

namespace {

// Cuts text at each separator outside quotes and comments (and, when nested, outside
// parentheses); pieces holding nothing but blanks and comments are dropped.
QStringList splitOutside(const QString &text, QChar separator, bool nested) {
  QStringList out;
  QString current;
  // A piece that is blank, or holds only comments, is dropped. The others are trimmed.
  auto cut = [&] {
    if (!SqlLexer::isBlank(current))
      out << current.trimmed();
    current.clear();
  };
  int depth = 0;
  SqlLexer lexer(text);
  SqlLexer::Span span;
  while (lexer.next(span)) {
    // Quoted and comment spans are kept whole, so a separator inside them never cuts.
    if (span.kind != SqlLexer::Kind::Code) {
      current += span.text;
      continue;
    }
    for (QChar c : span.text) {
      if (c == separator && depth == 0) {
        cut();
        continue;
      }
      // Depth is tracked only when nested is set. "NUMERIC(10, 2), NAME" splits into "NUMERIC(10,
      // 2)" and "NAME", and a stray ')' never takes depth below zero.
      if (nested && c == u'(')
        ++depth;
      else if (nested && c == u')' && depth > 0)
        --depth;
      current += c;
    }
  }
  // The last piece has no separator after it, so it is cut here.
  cut();
  return out;
}

} // namespace

QStringList DatabaseCreator::splitScript(const QString &script) {
  return splitOutside(script, u';', false);
}

QStringList DatabaseCreator::splitList(const QString &list) {
  return splitOutside(list, u',', true);
}

void DatabaseCreator::runScript(Attachment &db, const QString &script) {
  // The pattern is anchored at the offset codeStart gives, and only blanks may follow it. A
  // statement that is just COMMIT or COMMIT WORK is taken as a commit point rather than executed.
  static const QRegularExpression commit(QStringLiteral(R"(COMMIT(\s+WORK)?\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
  Transaction tr(db, Transaction::Ending::Rollback);
  for (const QString &statement : splitScript(script)) {
    if (commit
            .match(statement, SqlLexer::codeStart(statement), QRegularExpression::NormalMatch,
                   QRegularExpression::AnchorAtOffsetMatchOption)
            .hasMatch()) {
      // The same transaction object goes on to serve the statements that follow.
      tr.commit();
      continue;
    }
    Query q(tr, statement);
    q.execute();
  }
  // Commits whatever ran after the script's last COMMIT.
  tr.commit();
}

void DatabaseCreator::create(const QString &location, bool withDemo, const DbLogin &login) {
  Attachment db;
  db.create(location, login);
  try {
    runScript(db, schemaScript());
    runScript(db, seedScript());
    if (withDemo)
      runScript(db, demoScript());
  } catch (const DatabaseError &) {
    // The half-built database is dropped before the error goes on to the caller.
    db.drop();
    throw;
  }
  db.close();
}
