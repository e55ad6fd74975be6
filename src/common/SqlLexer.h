#pragma once
// Reads a statement or a script the way the database's lexer splits it: string literals
// ('...', a doubled quote standing for one; Q'x...x' with a delimiter of their own), quoted
// names ("...", likewise), comments (-- to the end of the line, /* ... */) and the code
// between them. Whatever looks for marks in a statement (parameter names, statement ends,
// parentheses) reads only the code spans, so a literal or a comment never moves it.
#include <QStringView>

class SqlLexer {
public:
  enum class Kind { Code, Literal, AlternativeLiteral, QuotedName, LineComment, BlockComment };

  struct Span {
    Kind kind = Kind::Code;
    qsizetype start = 0; // in the text read
    QStringView text;    // the whole span, marks included
    // False for a literal, a quoted name or a block comment that the text ends inside.
    bool closed = true;

    qsizetype end() const { return start + text.size(); }
    bool isComment() const { return kind == Kind::LineComment || kind == Kind::BlockComment; }
  };

  // The text must outlive the lexer and its spans.
  explicit SqlLexer(QStringView text) : text_(text) {}

  // The next span into span; false once the text is used up. Code spans are as long as they
  // can be; a line comment ends before its line break.
  bool next(Span &span);

  // True when the text holds nothing but blanks and comments.
  static bool isBlank(QStringView text);
  // Where the first thing that is neither a blank nor a comment starts; the text's size when
  // there is none.
  static qsizetype codeStart(QStringView text);

private:
  Kind openingAt(qsizetype i) const;
  qsizetype quotedEnd(qsizetype i, bool &closed) const;
  qsizetype alternativeEnd(qsizetype i, bool &closed) const;

  QStringView text_;
  qsizetype pos_ = 0;
};
