/*
 * Checks a filter condition before it is placed inside parentheses in a WHERE clause. The lexer's
 * spans are walked in order: comments and alternative quoting are refused, as are unclosed
 * literals or quoted names. Plain code is scanned for null characters and unbalanced parentheses.
 * The first problem found throws FilterConditionError, naming the character position counted from
 * 1.
 */
#include "compose/FilterCondition.h"

#include "common/SqlLexer.h"

namespace {

// The condition is quoted only up to 200 characters, and the 0-based position is shown plus one.
[[noreturn]] void refuse(const QString &condition, qsizetype position, const QString &what) {
  throw FilterConditionError(QStringLiteral("The filter condition \"%1\" cannot be used: %2 (character %3).")
                                 .arg(condition.left(200), what)
                                 .arg(position + 1));
}

// Refuses a span that is not plain code the filter can take as it is.
void checkQuotedOrComment(const QString &condition, const SqlLexer::Span &span) {
  using Kind = SqlLexer::Kind;
  switch (span.kind) {
  case Kind::AlternativeLiteral:
    // Q'{...}' quotes with a delimiter of its choice; a plain reading of it would differ.
    refuse(condition, span.start, QStringLiteral("alternative quoting (Q'...') is not taken in a filter"));
  case Kind::LineComment:
  case Kind::BlockComment:
    refuse(condition, span.start, QStringLiteral("a comment is not taken in a filter"));
  case Kind::Literal:
    if (!span.closed)
      refuse(condition, span.start, QStringLiteral("a string literal is not closed"));
    break;
  case Kind::QuotedName:
    if (!span.closed)
      refuse(condition, span.start, QStringLiteral("a quoted name is not closed"));
    break;
  case Kind::Code:
    break;
  }
}

} // namespace

void checkFilterCondition(const QString &condition) {
  int depth = 0;
  qsizetype open = -1; // the outermost parenthesis still open
  SqlLexer lexer(condition);
  SqlLexer::Span span;
  while (lexer.next(span)) {
    if (span.kind != SqlLexer::Kind::Code) {
      checkQuotedOrComment(condition, span);
      continue;
    }
    // Only Code spans are counted, so a parenthesis inside a literal or quoted name never affects
    // the depth.
    for (qsizetype i = span.start; i < span.end(); ++i) {
      const QChar c = condition[i];
      if (c == QChar(0))
        refuse(condition, i, QStringLiteral("the text holds a null character"));
      if (c == u'(') {
        // Only the outermost opening is recorded: for "((a)" depth ends at 1 and the refusal
        // points at character 1.
        if (depth++ == 0)
          open = i;
      } else if (c == u')') {
        // A close with nothing open throws at once: for "a)(" it points at character 2.
        if (depth-- == 0)
          refuse(condition, i, QStringLiteral("a parenthesis is closed that was not opened"));
      }
    }
  }
  if (depth > 0)
    refuse(condition, open, QStringLiteral("a parenthesis is opened and not closed"));
}
