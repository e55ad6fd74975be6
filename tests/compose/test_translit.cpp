// Transliteration tables: how a file's lines become rules and how a text is rewritten.
#include "common/AppPaths.h"
#include "common/Cp1251.h"
#include "common/LangConstants.h"
#include "compose/LanguageSet.h"
#include "compose/Translit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Table files are read as cp1251 bytes, so rules containing Cyrillic are built through this
// helper. Rules written only in ASCII are passed as literal byte arrays.
QByteArray w(const QString &text) {
  return cp1251::encode(text);
}
} // namespace

class TestTranslit : public QObject {
  Q_OBJECT

private slots:
  void cleanup();
  void apply_data();
  void apply();
  void rulesKeepFileOrderAndLineNumbers();
  void damagedFileIsRefused_data();
  void damagedFileIsRefused();
  void soundFileAfterARefusal();
  void languageSetTakesItsLanguagesTable();
  void shippedTables_data();
  void shippedTables();
};

// Runs after every slot and drops the executable-directory override. A slot that points it at a
// temporary or source directory therefore cannot affect the next slot.
void TestTranslit::cleanup() {
  app_paths::overrideExecutableDir({});
}

// Rules are raw file bytes given to parse. The expected text shows how the table rewrites the
// input.
void TestTranslit::apply_data() {
  QTest::addColumn<QByteArray>("rules");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("expected");

  const QByteArray shchuka = w("Щ-Shch\r\nу-u\r\nк-k\r\nа-a\r\n");
  QTest::newRow("empty text") << shchuka << QString() << QString();
  QTest::newRow("Щука") << shchuka << "Щука"
                        << "Shchuka";
  // Characters with no rule, including digits, punctuation and Latin letters, are copied
  // unchanged.
  QTest::newRow("characters without rule copied") << shchuka << "12, Zz! ук?"
                                                  << "12, Zz! uk?";
  QTest::newRow("empty table returns the text") << QByteArray() << "Щука"
                                                << "Щука";
  // A line holding only a source character maps it to an empty replacement, so each Ь is removed:
  // "ЬтЬЬ" becomes "т".
  QTest::newRow("line without hyphen drops the character") << w("Ь\r\n") << "ЬтЬЬ"
                                                           << "т";
  // For Latin letters the earlier rule of either case serves both. Here "a-1" comes first, so A
  // also becomes 1. The next row reverses the order and gets "22b", while Cyrillic case stays
  // exact.
  QTest::newRow("earlier of Latin a and A serves both") << QByteArray("a-1\r\nA-2\r\n") << "aAb"
                                                        << "11b";
  QTest::newRow("earlier of Latin A and a serves both") << QByteArray("A-2\r\na-1\r\n") << "aAb"
                                                        << "22b";
  QTest::newRow("cyrillic case is exact") << w("а-a\r\n") << "Аа"
                                          << "Аa";
  QTest::newRow("earlier rule of the same source wins") << w("б-b\r\nб-XX\r\n") << "бб"
                                                        << "bb";
  // The output is not scanned again. а becomes б, and the original б becomes c, giving "бc" rather
  // than "cc".
  QTest::newRow("one pass only") << w("а-б\r\nб-c\r\n") << "аб"
                                 << "бc";
  // Only the first character before the hyphen is taken as the source. parse accepts this line,
  // but load refuses a hyphen this far in (see "hyphen too far in").
  QTest::newRow("character before the hyphen ignored") << w("Жx-zh\r\n") << "Жx"
                                                       << "zhx";
  QTest::newRow("replacement not trimmed") << w("я- ya \r\n") << "я"
                                           << " ya ";
  QTest::newRow("hyphen after the first one is replacement") << w("ъ-a-b\r\n") << "ъ"
                                                             << "a-b";
  // When a line starts with a hyphen, that hyphen is the source and the whole rest of the line is
  // the replacement, hyphens included. So "--x" maps '-' to "-x", and a lone "-" maps it to
  // nothing.
  QTest::newRow("hyphen as source") << QByteArray("-minus\r\n") << "a-b"
                                    << "aminusb";
  QTest::newRow("hyphen as source keeps the rest") << QByteArray("--x\r\n") << "a-b"
                                                   << "a-xb";
  QTest::newRow("hyphen alone drops hyphens") << QByteArray("-\r\n") << "a-b-"
                                              << "ab";
  QTest::newRow("LF lines") << w("а-a\nб-b\n") << "аб"
                            << "ab";
  QTest::newRow("CR lines") << w("а-a\rб-b\r") << "аб"
                            << "ab";
  // Lines may end in CRLF, LF or CR, even mixed in one file. Empty lines give no rule, and a last
  // line without a line break still counts.
  QTest::newRow("mixed lines and empty lines") << w("\r\nа-a\r\n\nб-b\r\rв-v") << "абв"
                                               << "abv";
  // A line break in the text has no rule, so it is copied like any other character.
  QTest::newRow("line break in the text is copied") << w("а-a\r\n") << "а\r\nа"
                                                    << "a\r\na";
}

void TestTranslit::apply() {
  QFETCH(QByteArray, rules);
  QFETCH(QString, text);
  QFETCH(QString, expected);
  // Each row uses a fresh table, so rules never carry over between rows.
  TranslitTable table;
  table.parse(rules);
  QCOMPARE(table.apply(text), expected);
}

void TestTranslit::rulesKeepFileOrderAndLineNumbers() {
  TranslitTable table;
  table.parse(w("А-A\r\n\r\nЬ\r\n--x\r\nА-B"));
  QStringList sources, replacements;
  QList<qint32> lines;
  for (qsizetype i = 0; i < table.sources().size(); ++i) {
    sources << table.sources()[i].Name;
    replacements << table.replacements()[i].Name;
    lines << table.sources()[i].Value;
    QCOMPARE(table.replacements()[i].Value, table.sources()[i].Value);
  }
  QCOMPARE(sources, QStringList({"А", "Ь", "-", "А"}));
  QCOMPARE(replacements, QStringList({"A", "", "-x", "B"}));
  QCOMPARE(lines, QList<qint32>({0, 2, 3, 4}));
}

void TestTranslit::damagedFileIsRefused_data() {
  // The value "absent" is a marker, not content: for that row no file is written at all.
  QTest::addColumn<QByteArray>("bytes"); // "absent": no file at all
  QTest::addColumn<QString>("reason");   // the [Constant] key of the reason given
  const QString rules = "П-P\r\nр-r\r\nи-i\r\nв-v\r\nе-e\r\nт-t\r\n";
  QTest::newRow("missing") << QByteArray("absent") << "stFileMissing";
  // Read as cp1251, "в-v" in UTF-8 would be a rule for "Р" and turn "Привет" into nonsense.
  QTest::newRow("UTF-8") << rules.toUtf8() << "stFileUtf8";
  // Byte i is (i * 7919 + 13) mod 256. Since 7919 is odd, the sequence runs through every byte
  // value in each 256 steps, so NUL and control bytes are included.
  QByteArray random;
  for (int i = 0; i < 3000; ++i)
    random.append(char((i * 7919 + 13) % 256));
  QTest::newRow("random bytes") << random << "stFileNotText";
  // The explicit length of 5 keeps the NUL byte and drops the final LF, leaving a, -, NUL, b and
  // CR.
  QTest::newRow("NUL inside a rule") << QByteArray("a-\0b\r\n", 5) << "stFileNotText";
  // A replacement this long made every keystroke allocate its length per character.
  QTest::newRow("huge line") << w("а-") + QByteArray(5000000, 'x') << "stFileLongLine";
  // A multi-character line without a hyphen is refused at load, even though the first line is a
  // valid rule.
  QTest::newRow("line without hyphen") << w("а-a\r\nПривет\r\n") << "stTranslitRule";
  QTest::newRow("hyphen too far in") << w("а-a\r\nабв-x\r\n") << "stTranslitRule";
}

// A file that fails its check leaves the table empty and refused, and the error names the
// file and the reason in the texts given; the text is never rewritten with it.
void TestTranslit::damagedFileIsRefused() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, reason);
  QTemporaryDir dir;
  const QString path = dir.filePath("Test.trs");
  if (bytes != "absent") {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  TranslitTable table;
  // The table holds a working rule before the load, so the checks below prove that a failed load
  // clears an existing table instead of keeping the old rules.
  table.parse(w("П-P\r\n"));
  QVERIFY(table.usable());
  QString text;
  try {
    table.load(path, LangConstants());
    // Reached only if load returns normally.
    QFAIL("a damaged file loaded");
  } catch (const TranslitFileError &error) {
    text = error.text();
  }
  QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
  // Only the built-in reason text before its first '%' is compared, because the part after it is
  // filled in with values.
  const QString said = builtinLangConstant(reason.toLatin1().constData()).section(u'%', 0, 0);
  QVERIFY2(text.contains(said), qPrintable(text + " / " + said));
  QVERIFY(!table.usable());
  QCOMPARE(table.refusal(), text);
  QVERIFY(table.sources().isEmpty());
  // A refused table returns its input unchanged.
  QCOMPARE(table.apply("Привет"), QString("Привет"));
}

// The same path is first refused and then loaded, which shows a refusal does not stick to the
// table. Only lowercase в has a rule, so "Привет" becomes "Приvет".
void TestTranslit::soundFileAfterARefusal() {
  QTemporaryDir dir;
  const QString path = dir.filePath("Test.trs");
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  // These are UTF-8 bytes, which load refuses.
  file.write(QString("в-v\r\n").toUtf8());
  file.close();
  TranslitTable table;
  QVERIFY_THROWS_EXCEPTION(TranslitFileError, table.load(path, LangConstants()));
  QVERIFY(!table.usable());
  // Truncate removes the longer UTF-8 content before the cp1251 bytes are written.
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(w("в-v\r\n"));
  file.close();
  table.load(path, LangConstants());
  QVERIFY(table.usable());
  QCOMPARE(table.apply("Привет"), QString("Приvет"));
}

// A language set holds the table of its own language's file; a set whose file is missing
// holds a refused table and says why among its problems.
void TestTranslit::languageSetTakesItsLanguagesTable() {
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkpath("translit"));
  QFile file(dir.filePath("translit/Test.trs"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(w("ж-zh\r\n"));
  file.close();
  // LanguageSet::load looks for translit/<language>.trs under the overridden executable directory.
  app_paths::overrideExecutableDir(dir.path());

  const SharedLanguage test = LanguageSet::load("Test");
  QCOMPARE(test->translit.apply("жук"), QString("zhук"));
  QVERIFY(test->translit.usable());

  // A language with no file still loads without throwing. Its translit table is refused, and the
  // refusal text is listed among the set's problems.
  const SharedLanguage absent = LanguageSet::load("Absent");
  QVERIFY(!absent->translit.usable());
  QCOMPARE(absent->translit.apply("жук"), QString("жук"));
  QVERIFY(absent->problems.contains(absent->translit.refusal()));
  // The first set is untouched by the second.
  QCOMPARE(test->translit.apply("жук"), QString("zhук"));
}

void TestTranslit::shippedTables_data() {
  QTest::addColumn<QString>("lang");
  QTest::newRow("Russian") << "Russian";
  QTest::newRow("English") << "English";
}

// The tables beside the executable turn every Russian letter into plain Latin, and a second
// pass changes nothing (the preview transliterates generated texts once more).
void TestTranslit::shippedTables() {
  QFETCH(QString, lang);
  // Points the executable directory at the directory named by BL_SOURCE_DIR, so the tables read
  // are the ones kept there.
  app_paths::overrideExecutableDir(qEnvironmentVariable("BL_SOURCE_DIR"));
  const SharedLanguage language = LanguageSet::load(lang);
  const auto transliterated = [&language](const QString &text) { return language->translit.apply(text); };

  // U+0410 (А) to U+044F (я) covers the 64 basic Cyrillic letters. Ё and ё lie outside that range
  // and are added after the loop.
  QString alphabet;
  for (char16_t c = u'А'; c <= u'я'; ++c)
    alphabet += QChar(c);
  alphabet += "Ёё";
  const QString latin = transliterated(alphabet);
  for (const QChar c : latin)
    QVERIFY2(c.unicode() < 0x80 && c.isLetter(), qPrintable(latin));
  // Running the table again over its own output must change nothing.
  QCOMPARE(transliterated(latin), latin);
  QCOMPARE(transliterated("Щука"), QString("Shchuka"));
  // The guillemets and the dash are mapped as well, and ъ and ь disappear: "Съешь" becomes "Sesh".
  QCOMPARE(transliterated("Съешь «Ёжика» — 5 шт."), QString("Sesh \"Yozhika\" - 5 sht."));
}

// Creates a QCoreApplication without a GUI and runs the private slots, calling cleanup after each
// one.
QTEST_GUILESS_MAIN(TestTranslit)
#include "test_translit.moc"
