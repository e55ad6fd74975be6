/*
 * Turns :NAME placeholders in SQL into '?' markers and records, for each marker in order, which
 * distinct name it stands for. The lexer splits the text so that only code spans are rewritten;
 * quoted strings and comments pass through untouched.
 */
#include "data/NamedParams.h"

#include "common/SqlLexer.h"

namespace {

bool isNameStart(QChar c) {
  return c.isLetter() || c == u'_';
}
bool isNamePart(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Replaces each :NAME of a piece of code by '?'.
void replaceNames(QStringView code, NamedParams &out) {
  qsizetype i = 0;
  while (i < code.size()) {
    if (code[i] != u':' || i + 1 >= code.size() || !isNameStart(code[i + 1])) {
      out.sql += code[i++];
      continue;
    }
    qsizetype end = i + 1;
    while (end < code.size() && isNamePart(code[end]))
      ++end;
    // Names are upper-cased, so :id and :ID share one slot: "A = :x OR B = :X" gives names [X] and
    // positions [0, 0].
    const QString name = code.sliced(i + 1, end - i - 1).toString().toUpper();
    qsizetype index = out.names.indexOf(name);
    if (index < 0) {
      index = out.names.size();
      out.names.append(name);
    }
    out.positions.append(int(index));
    out.sql += u'?';
    i = end;
  }
}

} // namespace

NamedParams parseNamedParams(const QString &sql) {
  NamedParams out;
  out.sql.reserve(sql.size());
  SqlLexer lexer(sql);
  SqlLexer::Span span;
  while (lexer.next(span)) {
    if (span.kind == SqlLexer::Kind::Code)
      replaceNames(span.text, out);
    else
      out.sql += span.text;
  }
  return out;
}
