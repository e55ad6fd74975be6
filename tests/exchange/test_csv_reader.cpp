// The CSV reader on a table of files: line ends, empty and blank fields, blank lines, quoted
// fields (commas, doubled quotation marks, line breaks), stray quotation marks, and the
// file's encoding; the files refused for a quoted field never closed; then the preview grid
// and the opening state of the column choices.
#include "common/Cp1251.h"
#include "exchange/CsvPreviewModel.h"
#include "exchange/ExchangeError.h"
#include "exchange/ImportColumns.h"
#include "exchange/TwfCSV.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using Records = QList<QStringList>;
// Registers the reader's encoding enum with Qt's meta-type system, so that QTest::addColumn and
// QFETCH can carry it as a column of the data table.
Q_DECLARE_METATYPE(TwfCSV::Encoding)

namespace {
// Passes the literal's bytes through as they stand, so a row built with it holds exactly the bytes
// written in the source, with no conversion.
QByteArray utf8(const char *text) {
  return QByteArray(text);
}
// Reads the literal as UTF-8 and re-encodes it with cp1251::encode, giving single-byte Windows
// Cyrillic bytes that the reader must decode as Cp1251, not as UTF-8.
QByteArray win1251(const char *utf8Text) {
  return cp1251::encode(QString::fromUtf8(utf8Text));
}
} // namespace

// Each test feeds bytes or a file to a fresh TwfCSV, or builds a preview or a set of column
// choices, and checks the public fields Records, RecordCount and FieldCount together with
// fileLine() and encoding().
class CsvReaderTest : public QObject {
  Q_OBJECT

private slots:
  // Each row holds the input bytes, the expected records, the 1-based line of the file where each
  // record starts, and the encoding the reader must detect.
  void splitsLinesAndFields_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Records>("records");
    QTest::addColumn<QList<int>>("fileLines");
    QTest::addColumn<TwfCSV::Encoding>("encoding");
    const auto cp = TwfCSV::Encoding::Cp1251;
    const auto u8 = TwfCSV::Encoding::Utf8;

    QTest::newRow("three lines, CR LF")
        << QByteArray("79001,Ann,01.02.1980\r\n79002,Bob,03.04.1981\r\n79003,Cid,05.06.1982\r\n")
        << Records{{"79001", "Ann", "01.02.1980"},
                   {"79002", "Bob", "03.04.1981"},
                   {"79003", "Cid", "05.06.1982"}}
        << QList<int>{1, 2, 3} << cp;
    QTest::newRow("lone LF, no final line end")
        << QByteArray("a,b\nc,d") << Records{{"a", "b"}, {"c", "d"}} << QList<int>{1, 2} << cp;
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << Records{{"a"}, {"b"}} << QList<int>{1, 2} << cp;
    QTest::newRow("mixed line ends") << QByteArray("a\r\nb\rc\nd") << Records{{"a"}, {"b"}, {"c"}, {"d"}}
                                     << QList<int>{1, 2, 3, 4} << cp;
    QTest::newRow("LF CR is two line ends, the empty one skipped")
        << QByteArray("a\n\rb") << Records{{"a"}, {"b"}} << QList<int>{1, 3} << cp;
    QTest::newRow("empty file") << QByteArray() << Records{} << QList<int>{} << cp;
    QTest::newRow("a lone line end: no line") << QByteArray("\r\n") << Records{} << QList<int>{} << cp;
    QTest::newRow("empty line between")
        << QByteArray("a\r\n\r\nb") << Records{{"a"}, {"b"}} << QList<int>{1, 3} << cp;
    QTest::newRow("blank lines: blanks, separators, a quoted blank")
        << QByteArray("a\r\n  \t\r\n,,\r\n\"\" , \r\nb,c\r\n\r\n") << Records{{"a"}, {"b", "c"}}
        << QList<int>{1, 5} << cp;
    QTest::newRow("two commas in a row")
        << QByteArray("a,,b") << Records{{"a", "", "b"}} << QList<int>{1} << cp;
    QTest::newRow("separator at the line's end")
        << QByteArray("a,b,\r\nc") << Records{{"a", "b", ""}, {"c"}} << QList<int>{1, 2} << cp;
    QTest::newRow("separator at the file's end")
        << QByteArray("a,") << Records{{"a", ""}} << QList<int>{1} << cp;
    QTest::newRow("blanks kept") << QByteArray(" a , b ,\t") << Records{{" a ", " b ", "\t"}} << QList<int>{1}
                                 << cp;
    QTest::newRow("quoted comma") << QByteArray("\"Smith, John\",79001") << Records{{"Smith, John", "79001"}}
                                  << QList<int>{1} << cp;
    QTest::newRow("doubled quotation marks") << QByteArray("\"say \"\"hi\"\"\",x,\"\"\"\"")
                                             << Records{{"say \"hi\"", "x", "\""}} << QList<int>{1} << cp;
    QTest::newRow("quoted empty field") << QByteArray("\"\",x") << Records{{"", "x"}} << QList<int>{1} << cp;
    QTest::newRow("quoted line breaks")
        << QByteArray("\"a\r\nb\",c\r\n\"d\re\nf\",g\r\nh")
        << Records{{"a\r\nb", "c"}, {"d\re\nf", "g"}, {"h"}} << QList<int>{1, 3, 6} << cp;
    QTest::newRow("quotation mark inside a plain field")
        << QByteArray("5\" disk,x\"y\"") << Records{{"5\" disk", "x\"y\""}} << QList<int>{1} << cp;
    QTest::newRow("quoted nickname in a plain field, the lines after it kept")
        << QByteArray("79001,Bob \"Bobby\" Stone\r\n79002,Ann\r\n79003,\"Cid\"\r\n")
        << Records{{"79001", "Bob \"Bobby\" Stone"}, {"79002", "Ann"}, {"79003", "Cid"}}
        << QList<int>{1, 2, 3} << cp;
    QTest::newRow("lone quotation mark inside plain fields")
        << QByteArray("5\",Ann\r\nBob\",x\r\ny") << Records{{"5\"", "Ann"}, {"Bob\"", "x"}, {"y"}}
        << QList<int>{1, 2, 3} << cp;
    // A field that begins with a blank is plain, so its quotation marks are ordinary characters
    // and the comma between them splits the field.
    QTest::newRow("blank before the quotation mark: plain")
        << QByteArray(" \"a,b\"") << Records{{" \"a", "b\""}} << QList<int>{1} << cp;
    // Text that follows the closing mark is appended to the field's value, so "a" followed by b is
    // stored as ab.
    QTest::newRow("text after the closing mark kept")
        << QByteArray("\"a\"b,c") << Records{{"ab", "c"}} << QList<int>{1} << cp;
    QTest::newRow("cp1251 Cyrillic") << win1251("Иван,Пётр") << Records{{"Иван", "Пётр"}} << QList<int>{1}
                                     << cp;
    QTest::newRow("UTF-8 with byte order mark") << utf8("\xEF\xBB\xBF\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD,1")
                                                << Records{{"Иван", "1"}} << QList<int>{1} << u8;
    QTest::newRow("UTF-8 byte order mark, ASCII only") << utf8("\xEF\xBB\xBF"
                                                               "a,b")
                                                       << Records{{"a", "b"}} << QList<int>{1} << u8;
    QTest::newRow("UTF-8 without byte order mark")
        << utf8("Иван,Пётр,中") << Records{{"Иван", "Пётр", "中"}} << QList<int>{1} << u8;
    // "Иван" in cp1251 is not valid UTF-8.
    QTest::newRow("cp1251 that is not UTF-8 mixed with ASCII")
        << (QByteArray("abc,") + win1251("Иван")) << Records{{"abc", "Иван"}} << QList<int>{1} << cp;
  }

  // FieldCount must equal the size of the widest record: {"a","b",""} followed by {"c"} gives 3,
  // and an empty file gives 0.
  void splitsLinesAndFields() {
    QFETCH(QByteArray, bytes);
    QFETCH(Records, records);
    QFETCH(QList<int>, fileLines);
    QFETCH(TwfCSV::Encoding, encoding);
    TwfCSV csv;
    csv.ReadBytes(bytes);
    QCOMPARE(csv.Records, records);
    QCOMPARE(csv.RecordCount, records.size());
    // Declared as qsizetype because std::max needs both arguments to have the same type as
    // line.size().
    qsizetype widest = 0;
    for (const QStringList &line : records)
      widest = std::max(widest, line.size());
    QCOMPARE(csv.FieldCount, widest);
    // fileLine is checked only for indices that have a record; blank lines have no index of their
    // own.
    for (int i = 0; i < fileLines.size(); ++i)
      QCOMPARE(csv.fileLine(i), fileLines[i]);
    QCOMPARE(csv.encoding(), encoding);
  }

  // A quoted field still open at the end of the file refuses the file, naming the line where
  // it opened; nothing of it is kept, not even what an earlier read gave.
  void refusesAQuoteNeverClosed_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::newRow("first field of line 3") << QByteArray("a\r\nb\r\n\"c,d\r\ne\r\nf") << 3;
    QTest::newRow("middle field, last line") << QByteArray("a,\"b") << 1;
    QTest::newRow("a doubled mark does not close") << QByteArray("\"a\"\"\r\nb") << 1;
    QTest::newRow("after a closed field with line breaks")
        << QByteArray("\"x\r\ny\",1\r\n\r\n2,\"open,\r\n3") << 4;
    QTest::newRow("after blank lines, lone CR line ends") << QByteArray("a\r\r\r\"b\rc") << 4;
  }
  void refusesAQuoteNeverClosed() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    TwfCSV csv;
    // A read that succeeds comes first, so the checks after the failure show that a refused read
    // also clears the earlier records.
    csv.ReadBytes("kept,from,before");
    try {
      csv.ReadBytes(bytes);
      QFAIL("the file was read");
    } catch (const CsvUnclosedQuote &e) {
      QCOMPARE(e.line(), line);
    }
    QCOMPARE(csv.RecordCount, 0);
    QCOMPARE(csv.FieldCount, 0);
    QVERIFY(csv.Records.isEmpty());

    // The same bytes are written to a temporary file to show that ReadFile refuses them just as
    // ReadBytes does.
    QTemporaryDir dir;
    QFile out(dir.filePath("open.csv"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    QVERIFY_THROWS_EXCEPTION(CsvUnclosedQuote, csv.ReadFile(out.fileName()));
  }

  // A second read replaces the first instead of adding to it, so FieldCount falls from 3 to 1.
  void constructionAndRereading() {
    TwfCSV csv;
    QCOMPARE(csv.Separator, ',');
    QCOMPARE(csv.RecordCount, 0);
    QCOMPARE(csv.FieldCount, 0);
    csv.ReadBytes("a,b,c\r\nd");
    csv.ReadBytes("x");
    QCOMPARE(csv.Records, (Records{{"x"}}));
    QCOMPARE(csv.FieldCount, 1);
    csv.ReadFile(QString()); // an empty name reads nothing
    QCOMPARE(csv.RecordCount, 1);
  }

  void readsFilesAndRefusesMissingOnes() {
    QTemporaryDir dir;
    const QString path = dir.filePath("c.csv");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("a;b,c\r\n");
    f.close();
    TwfCSV csv;
    // The separator is set before reading; with ';' a comma is an ordinary character inside a
    // field.
    csv.Separator = ';';
    csv.ReadFile(path);
    QCOMPARE(csv.Records, (Records{{"a", "b,c"}}));

    TwfCSV missing;
    QVERIFY_THROWS_EXCEPTION(CsvReadError, missing.ReadFile(dir.filePath("none.csv")));
    // A missing path and a folder both throw CsvReadError.
    QVERIFY_THROWS_EXCEPTION(CsvReadError, missing.ReadFile(dir.path())); // a folder
  }

  // At most ten lines and 26 columns, as many columns as the widest line of the file has
  // fields (not the last line's); cells beyond a line's own fields are empty.
  void previewGrid() {
    QByteArray bytes;
    for (int i = 0; i < 24; ++i)
      bytes +=
          "p" + QByteArray::number(i) + ",n" + QByteArray::number(i) + (i == 17 ? ",x,y,z" : ",x") + "\r\n";
    bytes += "last,line\r\n\r\n";
    TwfCSV csv;
    csv.ReadBytes(bytes);
    QCOMPARE(csv.RecordCount, 25);
    CsvPreviewModel preview;
    QCOMPARE(preview.rowCount(), 0);
    preview.setReader(&csv);
    // Only ten rows are shown, yet there are five columns, taken from record 17, which lies
    // outside the previewed rows.
    QCOMPARE(preview.rowCount(), 10);
    QCOMPARE(preview.columnCount(), 5);
    QCOMPARE(preview.columnLetters(), (QStringList{"A", "B", "C", "D", "E"}));
    QCOMPARE(preview.headerData(1, Qt::Horizontal).toString(), "B");
    QCOMPARE(preview.data(preview.index(9, 1)).toString(), "n9");
    // Row 9 has only three fields, so column D holds an invalid QVariant rather than an empty
    // string.
    QVERIFY(!preview.data(preview.index(9, 3)).isValid());

    // This line has 30 fields, "0" to "29"; the grid stops at 26 columns, so column Z shows "25".
    QByteArray wide;
    for (int c = 0; c < 30; ++c)
      wide += (c ? "," : "") + QByteArray::number(c);
    csv.ReadBytes("short\r\n" + wide);
    // setReader is called again after the new read, and the grid is rebuilt with two rows.
    preview.setReader(&csv);
    QCOMPARE(preview.rowCount(), 2);
    QCOMPARE(preview.columnCount(), 26);
    QCOMPARE(preview.columnLetters().last(), "Z");
    QCOMPARE(preview.data(preview.index(0, 0)).toString(), "short");
    QVERIFY(!preview.data(preview.index(0, 1)).isValid());
    QCOMPARE(preview.data(preview.index(1, 25)).toString(), "25");
  }

  // Choice n, from 1 to 7, opens at grid column n-1 when the grid has that column and at -1
  // otherwise; with 26 columns only A to G are taken, because there are seven choices.
  void columnChoicesOpenAtAToG_data() {
    QTest::addColumn<int>("gridColumns");
    QTest::addColumn<QList<int>>("choices");
    QTest::newRow("no columns") << 0 << QList<int>{-1, -1, -1, -1, -1, -1, -1};
    QTest::newRow("two columns") << 2 << QList<int>{0, 1, -1, -1, -1, -1, -1};
    QTest::newRow("seven columns") << 7 << QList<int>{0, 1, 2, 3, 4, 5, 6};
    QTest::newRow("26 columns") << 26 << QList<int>{0, 1, 2, 3, 4, 5, 6};
  }
  // A fresh set of defaults also has the title line ticked, and clearChoice resets only the choice
  // it is given.
  void columnChoicesOpenAtAToG() {
    QFETCH(int, gridColumns);
    QFETCH(QList<int>, choices);
    ImportColumns c = ImportColumns::defaults(gridColumns);
    QVERIFY(c.titleLine);
    for (int n = 1; n <= 7; ++n)
      QCOMPARE(c.choice(n), choices[n - 1]);
    c.clearChoice(1);
    QCOMPARE(c.choice(1), ImportColumns::none);
    QCOMPARE(c.choice(2), choices[1]); // only its own list
  }
};

QTEST_GUILESS_MAIN(CsvReaderTest)
#include "test_csv_reader.moc"
