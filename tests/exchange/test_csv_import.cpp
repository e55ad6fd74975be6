// The CSV import into the current group through the dialog's core: column choices, title
// line, blank lines, birth dates and the one summary of those left empty, NULL and empty
// values, refusals that stop the import with the lines before kept, texts the code page
// cannot hold, files refused for a quote never closed, progress and stop, and the contact
// list read again whatever happened.
#include "ExchangeFixture.h"

#include "common/Cp1251.h"
#include "data/DatabaseError.h"
#include "exchange/CsvImportSession.h"
#include "exchange/CsvImporter.h"
#include "exchange/ExchangeError.h"
#include "exchange/TwfCSV.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

class CsvImportTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TestDatabase> db;
  std::unique_ptr<ExchangeFixture> f;
  QTemporaryDir dir;
  int group = 0;

  QString file(const QByteArray &bytes) {
    static int n = 0;
    const QString path = dir.filePath(QStringLiteral("import%1.csv").arg(++n));
    ExchangeFixture::writeFile(path, bytes);
    return path;
  }
  std::unique_ptr<CsvImportSession> session() {
    return std::make_unique<CsvImportSession>(f->db(), f->module->IBGroups, f->module->IBContacts, f->dialogs,
                                              f->texts, f->locale);
  }
  // What the dialog does on OK: import into the group current now, then finish, also after
  // a failure.
  static CsvImporter::Result importAndFinish(CsvImportSession &s) {
    CsvImporter::Result result;
    try {
      result = s.import(s.currentGroup());
    } catch (...) {
      s.finish();
      throw;
    }
    s.finish(result);
    return result;
  }
  // Lines of phone, name and birth date for each of dates, from 79001 on.
  static QByteArray datedLines(const QStringList &dates) {
    QByteArray bytes;
    for (int i = 0; i < dates.size(); ++i)
      bytes += "7900" + QByteArray::number(i + 1) + ",N" + QByteArray::number(i + 1) + "," +
               dates[i].toUtf8() + "\r\n";
    return bytes;
  }
  // PHONE, NAME, BIRTHDATE, DFIELD..GFIELD of the group's contacts in key order.
  QList<QVariantList> contacts(int inGroup) {
    return f->rows("SELECT PHONE, NAME, BIRTHDATE, DFIELD, EFIELD, FFIELD, GFIELD FROM CONTACTS "
                   "WHERE IDGROUP = :G ORDER BY ID",
                   {{"G", inGroup}});
  }

private slots:
  void initTestCase() {
    db = std::make_unique<TestDatabase>();
    QVERIFY(dir.isValid());
  }
  void init() {
    f = std::make_unique<ExchangeFixture>(*db);
    group = f->addGroup("Imported");
  }
  void cleanup() {
    QCOMPARE(f->dialogs.waitCursorDepth, 0);
    f.reset();
  }
  void cleanupTestCase() { db.reset(); }

  // Three lines, no title line, defaults kept: phone, name and birth date; the never-sent
  // columns NULL. A date the short format cannot read stores no date (not the date of the
  // line before) and is told once, after the import, naming its line.
  void threeLinesWithDefaults() {
    auto s = session();
    QVERIFY(s->load(file("79001,Ann,01.02.1980\r\n79002,Bob,1980-02-03\r\n79003,Cid,5.6.1982\r\n")));
    s->columns().titleLine = false;
    const CsvImporter::Result result = importAndFinish(*s);
    QCOMPARE(result.inserted, 3);
    QVERIFY(!result.cancelled);
    QCOMPARE(contacts(group), (QList<QVariantList>{{"79001", "Ann", QDate(1980, 2, 1), {}, {}, {}, {}},
                                                   {"79002", "Bob", QVariant(), {}, {}, {}, {}},
                                                   {"79003", "Cid", QDate(1982, 6, 5), {}, {}, {}, {}}}));
    QCOMPARE(f->dialogs.shown.size(), 1);
    QCOMPARE(f->dialogs.shown[0].title, "Brisklane");
    QCOMPARE(f->dialogs.shown[0].text, "Line 2: date left empty.");
    QCOMPARE(f->dialogs.shown[0].icon, Dialogs::Icon::Information);
    const auto never = f->rows("SELECT COUNT(*) FROM CONTACTS WHERE DATESEND IS NULL AND FERROR IS NULL AND "
                               "PARTSEND IS NULL AND SEND IS NULL AND TIMESEND IS NULL AND ID IS NOT NULL");
    QCOMPARE(never[0][0].toInt(), 3);
    // The contact list shows them.
    QCOMPARE(f->module->IBContacts.rowCount(), 3);
  }

  // With the title line ticked (as the dialog opens) the preview still shows line 0, but it
  // is not imported. All 25 lines are imported though the preview shows ten.
  void titleLineAndLongFiles_data() {
    QTest::addColumn<bool>("titleLine");
    QTest::addColumn<int>("imported");
    QTest::newRow("title line") << true << 24;
    QTest::newRow("no title line") << false << 25;
  }
  void titleLineAndLongFiles() {
    QFETCH(bool, titleLine);
    QFETCH(int, imported);
    QByteArray bytes = "Phone,Name\r\n";
    for (int i = 1; i < 25; ++i)
      bytes += "7900" + QByteArray::number(i) + ",N" + QByteArray::number(i) + "\r\n";
    auto s = session();
    QVERIFY(s->load(file(bytes)));
    QVERIFY(s->columns().titleLine);
    QCOMPARE(s->preview().rowCount(), 10);
    QCOMPARE(s->preview().data(s->preview().index(0, 0)).toString(), "Phone");
    // Two columns: only phone and name are chosen.
    QCOMPARE(s->columnLetters(), (QStringList{"A", "B"}));
    QCOMPARE(s->columns().choice(3), ImportColumns::none);
    s->columns().titleLine = titleLine;
    QCOMPARE(s->linesToImport(), imported);
    QCOMPARE(importAndFinish(*s).inserted, imported);
    const auto rows = contacts(group);
    QCOMPARE(rows.size(), imported);
    QCOMPARE(rows.first()[1].toString(), titleLine ? "N1" : "Name");
    QCOMPARE(rows.last(), (QVariantList{"790024", "N24", {}, {}, {}, {}, {}}));
    QVERIFY(f->dialogs.shown.isEmpty());
  }

  // Blank lines (empty, blanks, separators only) make no contact, and the column choices
  // follow the widest line of the file, not the last.
  void blankLinesAndWidestLine_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("letters");
    QTest::addColumn<QList<QVariantList>>("stored");
    const QList<QVariantList> annAndBob{{"79001", "Ann", QDate(1980, 2, 1), {}, {}, {}, {}},
                                        {"79002", "Bob", QDate(1981, 4, 3), {}, {}, {}, {}}};
    QTest::newRow("ends in a blank line")
        << QByteArray("79001,Ann,01.02.1980\r\n79002,Bob,03.04.1981\r\n\r\n") << QStringList{"A", "B", "C"}
        << annAndBob;
    QTest::newRow("blank lines between")
        << QByteArray("\r\n79001,Ann,01.02.1980\r\n   \r\n,,\r\n\t\r\n79002,Bob,03.04.1981")
        << QStringList{"A", "B", "C"} << annAndBob;
    QTest::newRow("the widest line first")
        << QByteArray("79001,Ann,01.02.1980,d1\r\n79002,Bob,03.04.1981") << QStringList{"A", "B", "C", "D"}
        << QList<QVariantList>{{"79001", "Ann", QDate(1980, 2, 1), "d1", {}, {}, {}},
                               {"79002", "Bob", QDate(1981, 4, 3), {}, {}, {}, {}}};
  }
  void blankLinesAndWidestLine() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, letters);
    QFETCH(QList<QVariantList>, stored);
    auto s = session();
    QVERIFY(s->load(file(bytes)));
    QCOMPARE(s->columnLetters(), letters);
    for (int n = 1; n <= 7; ++n)
      QCOMPARE(s->columns().choice(n), n <= letters.size() ? n - 1 : ImportColumns::none);
    s->columns().titleLine = false;
    QCOMPARE(importAndFinish(*s).inserted, stored.size());
    QCOMPARE(contacts(group), stored);
    QVERIFY(f->dialogs.shown.isEmpty());
  }

  // The birth dates that could not be read are told once, after the import, by their lines
  // in the file (counting title, blank and quoted lines), at most ten of them and then "…";
  // their contacts are stored without a date.
  void birthDateSummary_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("imported");
    QTest::addColumn<int>("undated");
    QTest::addColumn<QStringList>("messages");
    const QByteArray title = "Phone,Name,Birth\r\n";
    QTest::newRow("every date read") << title + datedLines({"01.02.1980", "5.6.1982"}) << 2 << 0
                                     << QStringList();
    QTest::newRow("one, after blank and quoted lines")
        << title + "79001,\"Ann\r\nSmith\",01.02.1980\r\n\r\n79002,Bob,31.02.1980\r\n"
        << 2 << 1 << QStringList{"Line 5: date left empty."};
    const QStringList ten(10, "bad");
    QTest::newRow("ten, all listed") << title + datedLines(ten + QStringList{"01.01.2000"}) << 11 << 10
                                     << QStringList{
                                            "10 dates left empty: lines 2, 3, 4, 5, 6, 7, 8, 9, 10, 11"};
    QStringList twelve;
    for (int i = 0; i < 20; ++i)
      twelve << (i % 5 < 3 ? "" : "01.01.2000");
    QTest::newRow("twelve, ten listed")
        << title + datedLines(twelve) << 20 << 12
        << QStringList{"12 dates left empty: lines 2, 3, 4, 7, 8, 9, 12, 13, 14, 17, …"};
  }
  void birthDateSummary() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, imported);
    QFETCH(int, undated);
    QFETCH(QStringList, messages);
    auto s = session();
    QVERIFY(s->load(file(bytes)));
    QVERIFY(s->columns().titleLine);
    QCOMPARE(importAndFinish(*s).inserted, imported);
    QCOMPARE(f->dialogs.messageTexts(), messages);
    QCOMPARE(f->rows("SELECT COUNT(*) FROM CONTACTS WHERE BIRTHDATE IS NULL")[0][0].toInt(), undated);
  }

  // The import tells its progress every thousand lines and at the end; a stop request ends
  // it before the next line, the lines before stay stored (committed), and the operator
  // learns how many there are.
  void progressAndStop_data() {
    QTest::addColumn<int>("stopAt"); // -1: never; 0: before the first line
    QTest::addColumn<QList<int>>("progress");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("all lines") << -1 << QList<int>{1000, 2000, 2500} << 2500 << QStringList();
    QTest::newRow("stopped after 2000")
        << 2000 << QList<int>{1000, 2000} << 2000 << QStringList{"Cancelled; imported: 2000."};
    QTest::newRow("stopped before the first line")
        << 0 << QList<int>() << 0 << QStringList{"Cancelled; imported: 0."};
  }
  void progressAndStop() {
    QFETCH(int, stopAt);
    QFETCH(QList<int>, progress);
    QFETCH(int, inserted);
    QFETCH(QStringList, messages);
    QByteArray bytes;
    for (int i = 0; i < 2500; ++i)
      bytes += "79" + QByteArray::number(1000000 + i) + ",N" + QByteArray::number(i) + "\r\n";
    auto s = session();
    QVERIFY(s->load(file(bytes)));
    s->columns().titleLine = false;
    std::stop_source stop;
    if (stopAt == 0)
      stop.request_stop();
    QList<int> told;
    const CsvImporter::Result result =
        s->import(s->currentGroup(), stop.get_token(), [&](int done, int lines) {
          QCOMPARE(lines, 2500);
          told << done;
          if (done == stopAt)
            stop.request_stop();
        });
    s->finish(result);
    QCOMPARE(told, progress);
    QCOMPARE(result.inserted, inserted);
    QCOMPARE(result.cancelled, stopAt >= 0);
    QCOMPARE(contacts(group).size(), inserted);
    QCOMPARE(f->module->IBContacts.rowCount() > 0, inserted > 0);
    QCOMPARE(f->dialogs.messageTexts(), messages);
  }

  // A quotation mark inside a plain field is an ordinary character and the lines after it
  // are imported; a quoted field never closed refuses the whole file, naming the line where
  // it opened, and nothing is inserted.
  void quotationMarks() {
    auto s = session();
    QVERIFY(s->load(file("79001,Bob \"Bobby\" Stone\r\n79002,5\" disk\r\n79003,Ann\r\n")));
    s->columns().titleLine = false;
    QCOMPARE(importAndFinish(*s).inserted, 3);
    QCOMPARE(f->rows("SELECT NAME FROM CONTACTS ORDER BY ID"),
             (QList<QVariantList>{{"Bob \"Bobby\" Stone"}, {"5\" disk"}, {"Ann"}}));

    f->execute("DELETE FROM CONTACTS");
    s = session();
    QVERIFY(!s->load(file("79001,Ann\r\n\r\n79002,\"Bob\r\n79003,Cid\r\n")));
    QCOMPARE(f->dialogs.messageTexts(), QStringList{"Line 3: quote never closed."});
    QVERIFY(!s->reader());
    QCOMPARE(s->preview().rowCount(), 0);
    QCOMPARE(importAndFinish(*s).inserted, 0);
    QVERIFY(contacts(group).isEmpty());
  }

  // Two commas in a row give an empty middle field: stored as an empty name, not NULL. A
  // line with fewer fields than a chosen column stores NULL there.
  void emptyAndMissingFields() {
    auto s = session();
    QVERIFY(s->load(file("a,,b,d1,e1,f1,g1\r\nc\r\n1,2,01.01.2000,4,5,6,7")));
    s->columns().titleLine = false;
    QCOMPARE(s->columns().choice(7), 6);
    s->columns().clearChoice(3);
    QCOMPARE(importAndFinish(*s).inserted, 3);
    QCOMPARE(contacts(group), (QList<QVariantList>{{"a", "", {}, "d1", "e1", "f1", "g1"},
                                                   {"c", {}, {}, {}, {}, {}, {}},
                                                   {"1", "2", {}, "4", "5", "6", "7"}}));
    // Cleared birth date column: no date read, no message.
    QVERIFY(f->dialogs.shown.isEmpty());
  }

  // Chosen columns in any order; a line too short for the date column counts as a date
  // that could not be read.
  void chosenColumns() {
    auto s = session();
    QVERIFY(s->load(file("x,01.02.1990,Ann,79001\r\ny,bad,Bob,79002\r\nz,??")));
    s->columns().titleLine = false;
    s->columns().setChoice(1, 3);
    s->columns().setChoice(2, 2);
    s->columns().setChoice(3, 1);
    s->columns().setChoice(4, 0);
    s->columns().clearChoice(5);
    s->columns().clearChoice(6);
    s->columns().clearChoice(7);
    QCOMPARE(importAndFinish(*s).unreadableDates, (QList<int>{2, 3}));
    QCOMPARE(contacts(group), (QList<QVariantList>{{"79001", "Ann", QDate(1990, 2, 1), "x", {}, {}, {}},
                                                   {"79002", "Bob", {}, "y", {}, {}, {}},
                                                   {{}, {}, {}, "z", {}, {}, {}}}));
    QCOMPARE(f->dialogs.messageTexts(), QStringList{"2 dates left empty: lines 2, 3"});
  }

  // Quoted fields keep their commas, quotation marks and line breaks in the stored values;
  // a UTF-8 file's Cyrillic is stored as such.
  void quotedFieldsAndUtf8() {
    auto s = session();
    QVERIFY(s->load(file("\xEF\xBB\xBF\"79001\",\"Иванов, Иван\",,\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n")));
    s->columns().titleLine = false;
    s->columns().clearChoice(3);
    QCOMPARE(importAndFinish(*s).inserted, 1);
    QCOMPARE(contacts(group),
             (QList<QVariantList>{{"79001", "Иванов, Иван", {}, "say \"hi\"", "two\r\nlines", {}, {}}}));
  }

  // A value longer than its column stops the import at that line with the database's
  // error; the lines before stay and the contact list shows them.
  void refusedLineStopsTheImport() {
    auto s = session();
    QVERIFY(s->load(file("79001,Ann\r\n79002,Bob\r\n123456789012345678901,Cid\r\n79004,Dan\r\n")));
    s->columns().titleLine = false;
    QVERIFY_THROWS_EXCEPTION(DatabaseError, importAndFinish(*s));
    QCOMPARE(contacts(group).size(), 2);
    QCOMPARE(f->module->IBContacts.rowCount(), 2);
    QVERIFY(!s->reader());
  }

  // A UTF-8 text the Windows Cyrillic code page cannot hold is refused with its line of the
  // file (counting the lines inside a quoted field), never stored as "?".
  void textOutsideTheCodePage() {
    auto s = session();
    QVERIFY(s->load(file("79001,Ann\r\n\"79002\r\n\",Bob\r\n79003,Zhōu 中\r\n79004,Dan\r\n")));
    s->columns().titleLine = false;
    try {
      importAndFinish(*s);
      QFAIL("the import went through");
    } catch (const CsvImportError &e) {
      QCOMPARE(e.text(), "Line 4: \"ō\" cannot be stored.");
    }
    QCOMPARE(contacts(group).size(), 2);
    QVERIFY(f->rows("SELECT ID FROM CONTACTS WHERE NAME CONTAINING '?'").isEmpty());
  }

  // Cancel inserts nothing but reads the contact list again all the same.
  void cancelRefreshesOnly() {
    auto s = session();
    QVERIFY(s->load(file("79001,Ann\r\n")));
    f->execute("INSERT INTO CONTACTS (ID, IDGROUP, NAME) VALUES (GEN_ID(GEN_CONTACTS_ID, 1), :G, 'Other')",
               {{"G", group}});
    QCOMPARE(f->module->IBContacts.rowCount(), 0);
    s->finish();
    QCOMPARE(contacts(group).size(), 1);
    QCOMPARE(f->module->IBContacts.rowCount(), 1);
    QVERIFY(!s->reader());
  }

  // An empty file previews nothing and imports nothing.
  void emptyFile() {
    auto s = session();
    QVERIFY(s->load(file("")));
    QCOMPARE(s->preview().rowCount(), 0);
    QCOMPARE(s->preview().columnCount(), 0);
    QVERIFY(s->columnLetters().isEmpty());
    QCOMPARE(importAndFinish(*s).inserted, 0);
    QVERIFY(contacts(group).isEmpty());
  }

  // A file that cannot be read: its error is shown, the preview stays empty, the reader is
  // discarded and OK imports nothing.
  void unreadableFile() {
    auto s = session();
    QVERIFY(!s->load(dir.filePath("missing.csv")));
    QCOMPARE(f->dialogs.shown.size(), 1);
    QVERIFY(f->dialogs.shown[0].text.contains("missing.csv"));
    QVERIFY(!s->reader());
    QCOMPARE(s->preview().rowCount(), 0);
    QCOMPARE(importAndFinish(*s).inserted, 0);
  }

  // New contacts go to the group current when OK is pressed; with no group nothing is
  // imported (the contacts would belong to no group and show nowhere).
  void groupCurrentAtOk() {
    const int other = f->addGroup("Other");
    auto s = session();
    QVERIFY(s->load(file("79001,Ann\r\n")));
    s->columns().titleLine = false;
    f->selectGroup(group);
    QCOMPARE(importAndFinish(*s).inserted, 1);
    QCOMPARE(contacts(group).size(), 1);
    QVERIFY(contacts(other).isEmpty());

    TwfCSV reader;
    reader.ReadBytes("79002,Bob");
    ImportColumns columns = ImportColumns::defaults(2);
    CsvImporter importer(f->db(), f->texts, f->locale);
    QVERIFY_THROWS_EXCEPTION(CsvImportError, importer.run(reader, columns, QVariant()));
    QCOMPARE(f->rows("SELECT COUNT(*) FROM CONTACTS")[0][0].toInt(), 1);
  }

  // Each new contact takes its key from the generator.
  void keysFromTheGenerator() {
    const int before = f->rows("SELECT GEN_ID(GEN_CONTACTS_ID, 0) FROM RDB$DATABASE")[0][0].toInt();
    TwfCSV reader;
    reader.ReadBytes("1\r\n2\r\n");
    ImportColumns columns = ImportColumns::defaults(1);
    columns.titleLine = false;
    QCOMPARE(CsvImporter(f->db(), f->texts, f->locale).run(reader, columns, group).inserted, 2);
    const auto ids = f->rows("SELECT ID FROM CONTACTS ORDER BY ID");
    QCOMPARE(ids, (QList<QVariantList>{{before + 1}, {before + 2}}));
  }
};

QTEST_GUILESS_MAIN(CsvImportTest)
#include "test_csv_import.moc"
