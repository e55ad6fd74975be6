/*
 * Splits SQL text into consecutive spans with no gaps. next() asks openingAt() what kind of span
 * opens at the current position. A code span then grows for as long as openingAt() keeps answering
 * Code; other kinds end through the quoted, alternative or comment end finders. codeStart() and
 * isBlank() each run a fresh lexer over their text and skip comments and whitespace.
 */
#include "common/SqlLexer.h"

namespace {

// Only ASCII letters and digits make names for the database's lexer: "Щq'" still opens a
// Q'...' literal, "xq'" is the name XQ before a plain literal.
bool isNameChar(QChar c) {
  return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'_' || c == u'$');
}

QChar closingOf(QChar open) {
  switch (open.unicode()) {
  case u'(':
    return u')';
  case u'[':
    return u']';
  case u'{':
    return u'}';
  case u'<':
    return u'>';
  default:
    return open;
  }
}

} // namespace

SqlLexer::Kind SqlLexer::openingAt(qsizetype i) const {
  const QChar c = text_[i];
  const QChar next = i + 1 < text_.size() ? text_[i + 1] : QChar();
  if (c == u'\'')
    return Kind::Literal;
  if (c == u'"')
    return Kind::QuotedName;
  if (c == u'-' && next == u'-')
    return Kind::LineComment;
  if (c == u'/' && next == u'*')
    return Kind::BlockComment;
  if ((c == u'q' || c == u'Q') && next == u'\'' && (i == 0 || !isNameChar(text_[i - 1])))
    return Kind::AlternativeLiteral;
  return Kind::Code;
}

// Past the closing mark of the literal or name opening at i.
qsizetype SqlLexer::quotedEnd(qsizetype i, bool &closed) const {
  const QChar mark = text_[i];
  for (qsizetype j = i + 1; j < text_.size(); ++j) {
    if (text_[j] != mark)
      continue;
    // A doubled mark stands for one and is passed over. In 'it''s' the quotes at 3 and 4 do not
    // close the literal; the quote at 6 does, so the end is 7.
    if (j + 1 < text_.size() && text_[j + 1] == mark) {
      ++j;
      continue;
    }
    return j + 1;
  }
  // When unclosed, the span runs to the end of the text.
  closed = false;
  return text_.size();
}

// Past the closing "x'" of the Q'x...x' literal starting at i; brackets close with their pair.
qsizetype SqlLexer::alternativeEnd(qsizetype i, bool &closed) const {
  if (i + 2 < text_.size()) {
    // The delimiter is the character after Q'. For example, Q'[abc]' closes at "]'", and the end
    // lies just past that quote.
    const QChar close = closingOf(text_[i + 2]);
    for (qsizetype j = i + 3; j + 1 < text_.size(); ++j)
      if (text_[j] == close && text_[j + 1] == u'\'')
        return j + 2;
  }
  closed = false;
  return text_.size();
}

bool SqlLexer::next(Span &span) {
  if (pos_ >= text_.size())
    return false;
  const qsizetype start = pos_;
  const Kind kind = openingAt(start);
  bool closed = true;
  qsizetype end = start + 1;
  switch (kind) {
  case Kind::Code:
    // Code stops at the first position where another kind opens, so "a--b" gives the code "a" and
    // then a line comment.
    while (end < text_.size() && openingAt(end) == Kind::Code)
      ++end;
    break;
  case Kind::Literal:
  case Kind::QuotedName:
    end = quotedEnd(start, closed);
    break;
  case Kind::AlternativeLiteral:
    end = alternativeEnd(start, closed);
    break;
  case Kind::LineComment:
    // A line comment is never marked unclosed. Its line break is left out of it and starts the
    // next code span.
    end = text_.indexOf(u'\n', start + 2);
    if (end < 0)
      end = text_.size();
    break;
  case Kind::BlockComment:
    end = text_.indexOf(u"*/", start + 2);
    if (end < 0) {
      end = text_.size();
      closed = false;
    } else {
      end += 2;
    }
    break;
  }
  span = Span{kind, start, text_.sliced(start, end - start), closed};
  pos_ = end;
  return true;
}

qsizetype SqlLexer::codeStart(QStringView text) {
  SqlLexer lexer(text);
  Span span;
  while (lexer.next(span)) {
    if (span.isComment())
      continue;
    if (span.kind != Kind::Code)
      return span.start;
    for (qsizetype i = 0; i < span.text.size(); ++i)
      if (!span.text[i].isSpace())
        return span.start + i;
  }
  return text.size();
}

bool SqlLexer::isBlank(QStringView text) {
  return codeStart(text) == text.size();
}
