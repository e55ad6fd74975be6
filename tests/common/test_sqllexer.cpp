// How statements are cut into code, literals, quoted names and comments, as the database's
// lexer reads them.
#include "common/SqlLexer.h"

#include <QTest>

namespace {

// Each span as "<kind>[<text>]", with "!" after the kind when the text ends inside it.
QStringList spansOf(const QString &text) {
  QStringList out;
  // next fills span and returns false once the text is used up.
  SqlLexer lexer(text);
  SqlLexer::Span span;
  qsizetype expectedStart = 0;
  while (lexer.next(span)) {
    // The spans cover the text without gaps or overlaps.
    if (span.start != expectedStart || span.text.isEmpty())
      return {QStringLiteral("gap or empty span at %1").arg(span.start)};
    // span.end() is where the following span must start.
    expectedStart = span.end();
    // The names are indexed by int(span.kind), so their order must match the order of SqlLexer's
    // span kinds.
    static const char *const names[] = {"code", "literal",      "q-literal",
                                        "name", "line-comment", "block-comment"};
    out << QStringLiteral("%1%2[%3]")
               .arg(QLatin1String(names[int(span.kind)]), span.closed ? QString() : QStringLiteral("!"),
                    span.text.toString());
  }
  // A lexer that stops early leaves text behind. The extra line that reports it never matches an
  // expected list.
  if (expectedStart != text.size())
    out << QStringLiteral("text left over at %1").arg(expectedStart);
  return out;
}

} // namespace

class TestSqlLexer : public QObject {
  Q_OBJECT

private slots:
  void spans_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("spans");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("code only") << "SELECT A-B/C FROM T" << QStringList{"code[SELECT A-B/C FROM T]"};
    QTest::newRow("literal with a doubled quote")
        << "X = 'it''s' AND Y" << QStringList{"code[X = ]", "literal['it''s']", "code[ AND Y]"};
    // "''''" is one literal holding a doubled quote. "''" is an empty literal.
    QTest::newRow("empty literal and doubled quote alone")
        << "'''' ''" << QStringList{"literal['''']", "code[ ]", "literal['']"};
    QTest::newRow("quoted name with a doubled mark")
        << "\"A\"\"B\".X" << QStringList{"name[\"A\"\"B\"]", "code[.X]"};
    QTest::newRow("line comment ends before its line break")
        << "A -- b 'c\nD" << QStringList{"code[A ]", "line-comment[-- b 'c]", "code[\nD]"};
    QTest::newRow("line comment at the end") << "A --" << QStringList{"code[A ]", "line-comment[--]"};
    QTest::newRow("block comment over lines")
        << "A /* b\n-- c ' */D" << QStringList{"code[A ]", "block-comment[/* b\n-- c ' */]", "code[D]"};
    QTest::newRow("block comment's closing needs its own star")
        << "/*/ x */" << QStringList{"block-comment[/*/ x */]"};
    QTest::newRow("open block comment") << "A /* b" << QStringList{"code[A ]", "block-comment![/* b]"};
    QTest::newRow("open literal") << "A = 'b" << QStringList{"code[A = ]", "literal!['b]"};
    // The last two quotes read as a doubled quote, so the literal never closes.
    QTest::newRow("literal ending in a doubled quote stays open") << "'a''" << QStringList{"literal!['a'']"};
    QTest::newRow("open quoted name") << "\"A" << QStringList{"name![\"A]"};
    QTest::newRow("comment marks inside a literal")
        << "'--' '/*'" << QStringList{"literal['--']", "code[ ]", "literal['/*']"};
    QTest::newRow("quote inside a quoted name") << "\"it's\"" << QStringList{"name[\"it's\"]"};
    // After q' the next character is the delimiter. "{" is closed by "}" followed by a quote, so
    // the quote inside does not end the literal.
    QTest::newRow("Q literal with braces")
        << "X = q'{it's}' Y" << QStringList{"code[X = ]", "q-literal[q'{it's}']", "code[ Y]"};
    QTest::newRow("Q literal with its own delimiter") << "Q'!a'b!'" << QStringList{"q-literal[Q'!a'b!']"};
    QTest::newRow("Q literal right after a literal")
        << "'a'q'(b)'" << QStringList{"literal['a']", "q-literal[q'(b)']"};
    // A q right after a Latin letter or a digit continues that word. After Щ it opens a Q literal,
    // so Cyrillic letters do not count as word characters here.
    QTest::newRow("Q after a name is part of the name") << "XQ'a'" << QStringList{"code[XQ]", "literal['a']"};
    QTest::newRow("Q after a digit is part of the word")
        << "1q'a'" << QStringList{"code[1q]", "literal['a']"};
    QTest::newRow("Q after a Cyrillic letter opens a Q literal")
        << "Щq'<a>'" << QStringList{"code[Щ]", "q-literal[q'<a>']"};
    QTest::newRow("open Q literal") << "q'[a'" << QStringList{"q-literal![q'[a']"};
    QTest::newRow("Q literal without a delimiter") << "q'" << QStringList{"q-literal![q']"};
    // The single "!" serves only as the opening delimiter. Nothing after it closes the literal, so
    // it stays open.
    QTest::newRow("the delimiter does not close itself") << "q'!'" << QStringList{"q-literal![q'!']"};
  }
  void spans() {
    QFETCH(QString, text);
    QTEST(spansOf(text), "spans");
  }

  // start is the index of the first character that is neither blank nor part of a comment.
  void codeStart_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("code at once") << "SELECT" << 0;
    QTest::newRow("blanks") << " \t\r\n" << 4;
    QTest::newRow("after comments and blanks") << " -- a\n/* b */\n  CREATE" << 16;
    QTest::newRow("a literal is not blank") << "/**/'a'" << 4;
    QTest::newRow("a quoted name is not blank") << "-- x\n\"N\"" << 5;
    // The open comment runs to the end, so start is the length 4 and the text counts as blank.
    QTest::newRow("open comment to the end") << "/* x" << 4;
  }
  void codeStart() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QCOMPARE(SqlLexer::codeStart(text), qsizetype(start));
    // isBlank holds exactly when codeStart reaches the end of the text.
    QCOMPARE(SqlLexer::isBlank(text), start == text.size());
  }
};

QTEST_APPLESS_MAIN(TestSqlLexer)
#include "test_sqllexer.moc"
