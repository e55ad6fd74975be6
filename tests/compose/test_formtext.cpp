// Message generation against a real database: the placeholder table and column list from the
// field descriptors, the substitution rules of FormText and counting.
#include "ComposeFixture.h"
#include "common/Cp1251.h"
#include "common/LangConstants.h"
#include "compose/FieldPlaceholders.h"
#include "compose/FormText.h"
#include "compose/LanguageSet.h"
#include "compose/MessageCount.h"
#include "compose/Templates.h"
#include "compose/Translit.h"
#include "data/DatabaseError.h"
#include "gsm/GsmAlphabet.h"
#include "gsm/SmsSplit.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {
// This is the column list GetListFields should give: every descriptor in key order, then ID.
// Queries select these columns, so a placeholder's Value is its index here.
const QString allColumns = QStringLiteral(
    "PHONE, NAME, BIRTHDATE, DFIELD, EFIELD, FFIELD, GFIELD, SEND, DATESEND, TIMESEND, PARTSEND, FERROR, ID");

// The seed's template fields plus two that the seed keeps out of templates, so the integer
// and time rules can be seen too.
TMasNameValue testPlaceholders() {
  // 7 is SEND and 9 is TIMESEND in allColumns.
  return {{0, "[TEL]"}, {1, "[NAM]"}, {2, "[BIR]"}, {3, "[FL1]"}, {7, "[SND]"}, {9, "[TMS]"}};
}

// A language set of the built-in texts with these tables.
SharedLanguage languageWith(const TMasNameValue &placeholders, const TranslitTable &translit = {}) {
  // The language's texts stay at their built-in defaults.
  auto language = std::make_shared<LanguageSet>();
  language->placeholders = placeholders;
  language->translit = translit;
  return language;
}
} // namespace

// Every test uses one database, built once in initTestCase. The last test empties RB_FIELDS, so
// the order of the slots matters.
class TestFormText : public QObject {
  Q_OBJECT
  std::unique_ptr<ComposeFixture> f;

private slots:
  void initTestCase();
  void cleanupTestCase();

  void placeholdersFollowDescriptorOrder();
  void listFieldsNamesEveryDescriptorThenId();

  void formText_data();
  void formText();
  void everyRowGetsPhoneAndIdEvenWithoutPlaceholders();
  void refusesTextOutsideCp1251();
  void refusedTranslitTableMakesNoMessage();
  void databaseErrorPropagates();

  void partsOfText_data();
  void partsOfText();
  void totalPartsAddsEveryMessage();

  void templateMenuEndsWithFixedItems_data();
  void templateMenuEndsWithFixedItems();
  void storedTemplateIsCutTo2000Characters();

  void descriptorsAreReadByKey();
  void emptyDescriptorsGiveEmptyColumnList(); // last: empties RB_FIELDS
};

void TestFormText::initTestCase() {
  // The Russian default locale gives the dd.MM.yyyy dates the expected strings use.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  f = std::make_unique<ComposeFixture>();
  f->addGroup(1, "Семья");
  f->addGroup(2, "Работа");
  // Contact 1 has a value for every placeholder. The other contacts leave fields NULL for the NULL
  // rules.
  f->addContact(1, 1, "+79001", "Иван", QDate(1980, 5, 17), "d1", 1, QTime(9, 5, 7));
  f->addContact(2, 1, "+79002", "[NAM]");                     // a name that is its own code; NULLs
  f->addContact(3, 2, "+79003", "x[BIR]", QDate(2001, 1, 2)); // a name holding a later code
  // Contact 4 has no phone.
  f->addContact(4, 2, QVariant(), "Анна");
}

void TestFormText::cleanupTestCase() {
  f.reset();
  // Puts back the system locale for whatever runs after these tests.
  QLocale::setDefault(QLocale::system());
}

void TestFormText::placeholdersFollowDescriptorOrder() {
  // The descriptors give [TEL] through [FL4] at positions 0–6. The menu has seven items whose tags
  // are the position plus one.
  const FieldPlaceholders p = readFieldPlaceholders(f->db);
  const TMasNameValue expected{{0, "[TEL]"}, {1, "[NAM]"}, {2, "[BIR]"}, {3, "[FL1]"},
                               {4, "[FL2]"}, {5, "[FL3]"}, {6, "[FL4]"}};
  QCOMPARE(p.table.size(), expected.size());
  for (qsizetype i = 0; i < expected.size(); ++i) {
    QCOMPARE(p.table[i].Value, expected[i].Value);
    QCOMPARE(p.table[i].Name, expected[i].Name);
  }
  QCOMPARE(p.menu.size(), 7);
  QCOMPARE(p.menu.first().name, QString("MI_fPhone"));
  QCOMPARE(p.menu.first().captionKey, QString("fPhone"));
  QCOMPARE(p.menu.first().tag, 1);
  QCOMPARE(p.menu.last().name, QString("MI_fField4"));
  QCOMPARE(p.menu.last().tag, 7);
}

void TestFormText::listFieldsNamesEveryDescriptorThenId() {
  QCOMPARE(GetListFields(f->db), allColumns);
}

void TestFormText::formText_data() {
  QTest::addColumn<QString>("templ");
  QTest::addColumn<QString>("where");
  QTest::addColumn<bool>("translit");
  QTest::addColumn<QStringList>("expected");

  const QString first2 = " WHERE ID IN (1, 2)";
  QTest::newRow("no placeholders") << "Привет всем" << first2 << false
                                   << QStringList{"Привет всем", "Привет всем"};
  QTest::newRow("repeated placeholder") << "[NAM], [NAM]!"
                                        << " WHERE ID = 1" << false << QStringList{"Иван, Иван!"};
  QTest::newRow("several fields") << "[NAM] [TEL] [FL1]"
                                  << " WHERE ID = 1" << false << QStringList{"Иван +79001 d1"};
  // Substituted values are not scanned again, so contact 2's name "[NAM]" stays as it is.
  QTest::newRow("name holding its own code") << "Hi [NAM]."
                                             << " WHERE ID = 2" << false << QStringList{"Hi [NAM]."};
  // Codes are replaced in table order over the growing text. [NAM] first becomes "x[BIR]", and the
  // later [BIR] pass then puts the date in its place.
  QTest::newRow("name holding a later code") << "[NAM]"
                                             << " WHERE ID = 3" << false << QStringList{"x02.01.2001"};
  QTest::newRow("date in short format") << "[BIR]"
                                        << " WHERE ID = 1" << false << QStringList{"17.05.1980"};
  // A NULL date is shown as day zero, 30.12.1899.
  QTest::newRow("NULL date is day zero") << "[BIR]"
                                         << " WHERE ID = 2" << false << QStringList{"30.12.1899"};
  QTest::newRow("integer") << "[SND]"
                           << " WHERE ID = 1" << false << QStringList{"1"};
  QTest::newRow("NULL integer is 0") << "[SND]"
                                     << " WHERE ID = 2" << false << QStringList{"0"};
  QTest::newRow("time in long format") << "[TMS]"
                                       << " WHERE ID = 1" << false << QStringList{"09:05:07"};
  QTest::newRow("NULL time is midnight") << "[TMS]"
                                         << " WHERE ID = 2" << false << QStringList{"00:00:00"};
  QTest::newRow("NULL text is empty") << "<[FL1]><[TEL]>"
                                      << " WHERE ID = 4" << false << QStringList{"<><>"};
  // Codes match only in their exact case.
  QTest::newRow("code case must match") << "[nam]"
                                        << " WHERE ID = 1" << false << QStringList{"[nam]"};
  // A query with no rows gives no messages.
  QTest::newRow("empty result") << "[NAM]"
                                << " WHERE ID = -1" << false << QStringList{};
  // Transliteration covers the whole message, template included: "Дорогой Иван" becomes "Dorogoi
  // Ivan" through the й-i and И-I pairs.
  QTest::newRow("transliteration on") << "Дорогой [NAM]"
                                      << " WHERE ID = 1" << true << QStringList{"Dorogoi Ivan"};
  QTest::newRow("template itself untouched by translit off")
      << "Дорогой [NAM]"
      << " WHERE ID = 1" << false << QStringList{"Дорогой Иван"};
}

void TestFormText::formText() {
  QFETCH(QString, templ);
  QFETCH(QString, where);
  QFETCH(bool, translit);
  QFETCH(QStringList, expected);

  TranslitTable table;
  // One "letter-latin" pair per line, encoded in cp1251 like a table file.
  table.parse(cp1251::encode(QString("Д-D\nо-o\nр-r\nг-g\nй-i\nИ-I\nв-v\nа-a\nн-n\n")));
  const TMasSMS sms = FormText(f->db, templ, "SELECT " + allColumns + " FROM CONTACTS" + where,
                               languageWith(testPlaceholders(), table), translit);
  QStringList texts;
  for (const TRecSMS &m : sms)
    texts.append(m.Text);
  QCOMPARE(texts, expected);
}

void TestFormText::everyRowGetsPhoneAndIdEvenWithoutPlaceholders() {
  // With no placeholders at all, each row still gets its phone and ID.
  const TMasSMS sms =
      FormText(f->db, "x", "SELECT " + allColumns + " FROM CONTACTS", languageWith({}), false);
  QCOMPARE(sms.size(), 4);
  QList<QPair<QString, int>> got;
  for (const TRecSMS &m : sms) {
    QCOMPARE(m.Text, QString("x"));
    got.append({m.Phone, m.Id});
  }
  // Messages are sorted by ID, since the query sets no order. Contact 4's NULL phone gives an
  // empty string.
  std::sort(got.begin(), got.end(), [](auto &a, auto &b) { return a.second < b.second; });
  const QList<QPair<QString, int>> expected{{"+79001", 1}, {"+79002", 2}, {"+79003", 3}, {"", 4}};
  QCOMPARE(got, expected);
}

void TestFormText::refusesTextOutsideCp1251() {
  // Each case pairs a text with its first character outside cp1251. The emoji is one character but
  // two UTF-16 units.
  const QList<std::pair<QString, QString>> cases{
      {"Привет ☺", "☺"}, {"ok \U0001F600", "\U0001F600"}, {"中", "中"}};
  auto language = std::make_shared<LanguageSet>();
  language->placeholders = testPlaceholders();
  language->texts.stCharTemplate = "Zeichen %1 an Stelle %2";
  for (const auto &[bad, character] : cases) {
    try {
      FormText(f->db, bad, "SELECT " + allColumns + " FROM CONTACTS", language, false);
      QFAIL("a text outside cp1251 was accepted");
    } catch (const TemplateTextError &e) {
      // The whole character, in the texts of the language set.
      QCOMPARE(e.text(), language->texts.stCharTemplate.arg(character).arg(bad.indexOf(character) + 1));
    }
  }
  // "№" and "€" both exist in cp1251, so this call does not throw.
  requireCp1251Text("Привет, [NAM]! № €", LangConstants()); // everything here has a place in cp1251
}

// A table whose file was refused makes no message at all, rather than untransliterated ones.
void TestFormText::refusedTranslitTableMakesNoMessage() {
  QTemporaryDir dir;
  QFile file(dir.filePath("Bad.trs"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  // A UTF-8 file is refused by load. The table remembers the refusal, and FormText with
  // transliteration on throws that same text.
  file.write(QString("в-v\r\n").toUtf8());
  file.close();
  TranslitTable table;
  QVERIFY_THROWS_EXCEPTION(TranslitFileError, table.load(file.fileName(), LangConstants()));
  try {
    FormText(f->db, "Привет", "SELECT " + allColumns + " FROM CONTACTS",
             languageWith(testPlaceholders(), table), true);
    QFAIL("messages were made with a refused table");
  } catch (const TranslitFileError &e) {
    QCOMPARE(e.text(), table.refusal());
  }
  // A refused table does not stop messages that are made without transliteration.
  QCOMPARE(FormText(f->db, "x", "SELECT ID FROM CONTACTS WHERE ID = 1", languageWith({}), false).size(), 1);
}

void TestFormText::databaseErrorPropagates() {
  // An empty statement fails in the database too.
  QVERIFY_THROWS_EXCEPTION(DatabaseError, FormText(f->db, "x", "", languageWith({}), false));
  QVERIFY_THROWS_EXCEPTION(DatabaseError, FormText(f->db, "x", "SELECT ID FROM CONTACTS WHERE (NOSUCH = 1)",
                                                   languageWith({}), false));
  // The connection is still fine afterwards: the failed statement's transaction was released.
  QCOMPARE(FormText(f->db, "x", "SELECT ID FROM CONTACTS WHERE ID = 1", languageWith({}), false).size(), 1);
}

void TestFormText::partsOfText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("numbered");
  QTest::addColumn<int>("joined");
  const QString a = QStringLiteral("a");
  const QString zh = QStringLiteral(u"ж");
  // Each row gives the part count when long texts are sent in numbered slices and when they are
  // joined.
  QTest::newRow("empty") << QString() << 1 << 1;
  QTest::newRow("64 Cyrillic") << zh.repeated(64) << 1 << 1;
  // 65 Cyrillic characters are one past what fits in one part, yet they still fit one joined
  // message.
  QTest::newRow("65 Cyrillic") << zh.repeated(65) << 2 << 1;
  // Numbered slices hold 59 characters: 128 is three parts, not two of 64.
  QTest::newRow("128 Cyrillic") << zh.repeated(128) << 3 << 2;
  QTest::newRow("140 Latin") << a.repeated(140) << 1 << 1;
  QTest::newRow("141 Latin") << a.repeated(141) << 2 << 1;
  // The bracket needs an escape, so the text is 141 septets, one over 140.
  QTest::newRow("bracket takes two septets: 141") << a.repeated(139) + "[" << 2 << 1;
  QTest::newRow("bracket within 140 septets") << a.repeated(138) + "[" << 1 << 1;
  QTest::newRow("euro takes two septets") << a.repeated(139) + QStringLiteral(u"€") << 2 << 1;
  // Slices never part an escape from its character: 67 brackets fill a numbered slice.
  QTest::newRow("280 septets of 140 brackets") << QStringLiteral("[").repeated(140) << 3 << 2;
  QTest::newRow("tab is one septet") << a.repeated(139) + "\t" << 1 << 1;
  QTest::newRow("grave accent is one septet") << a.repeated(139) + "`" << 1 << 1;
  // Outside the GSM alphabet the text goes in UCS-2 and counts in characters.
  QTest::newRow("guillemet: UCS-2") << a.repeated(69) + QStringLiteral(u"«") << 2 << 1;
}

void TestFormText::partsOfText() {
  QFETCH(QString, text);
  QFETCH(int, numbered);
  QFETCH(int, joined);
  QCOMPARE(message_count::partsOfText(text, LongTextMode::Numbered), qint64(numbered));
  QCOMPARE(message_count::partsOfText(text, LongTextMode::Joined), qint64(joined));
  // A text counted as one part is one message for the modem, and back.
  const bool seven = gsm_alphabet::isGsmText(text);
  // The modem's one-message test agrees with the part count.
  QCOMPARE(sms_split::fitsOneMessage(text, seven), numbered == 1);
}

void TestFormText::totalPartsAddsEveryMessage() {
  // Numbered counts 2 + 1 + 1 = 4, joined counts 1 + 1 + 1 = 3, and an empty list gives 0.
  const TMasSMS sms{{QString(65, u'ж'), {}, 1}, {QString(), {}, 2}, {QString(64, u'ж'), {}, 3}};
  QCOMPARE(message_count::totalParts(sms, LongTextMode::Numbered), qint64(4));
  QCOMPARE(message_count::totalParts(sms, LongTextMode::Joined), qint64(3));
  QCOMPARE(message_count::totalParts({}, LongTextMode::Numbered), qint64(0));
  // The 141-septet text takes 2 numbered parts or 1 joined, and the 161 a's take 2 either way: 4
  // and 3 in total.
  const TMasSMS latin{{QString(139, u'a') + u'[', {}, 1}, {QString(161, u'a'), {}, 2}};
  QCOMPARE(message_count::totalParts(latin, LongTextMode::Numbered), qint64(4));
  QCOMPARE(message_count::totalParts(latin, LongTextMode::Joined), qint64(3));
}

void TestFormText::templateMenuEndsWithFixedItems_data() {
  QTest::addColumn<QList<int>>("ids");
  QTest::addColumn<QStringList>("names");
  // Saved templates come first, in the given order, named MI_<id>. The separator, Save and Edit
  // items follow.
  QTest::newRow("no templates") << QList<int>{} << QStringList{"MI_Space", "MI_Save", "MI_Edit"};
  QTest::newRow("two templates") << QList<int>{7, 3}
                                 << QStringList{"MI_7", "MI_3", "MI_Space", "MI_Save", "MI_Edit"};
}

void TestFormText::templateMenuEndsWithFixedItems() {
  QFETCH(QList<int>, ids);
  QFETCH(QStringList, names);
  QList<templates::Saved> saved;
  for (int id : ids)
    saved.append({id, "T" + QString::number(id)});
  const auto items = templates::menuItems(saved, "Save", "Edit list");
  QStringList got;
  for (const auto &i : items)
    got.append(i.name);
  QCOMPARE(got, names);
  // The separator's caption is "-".
  QCOMPARE(items[items.size() - 3].caption, QString("-"));
  QCOMPARE(items[items.size() - 2].caption, QString("Save"));
  QCOMPARE(items.last().caption, QString("Edit list"));
  for (qsizetype i = 0; i < ids.size(); ++i) {
    QCOMPARE(items[i].tag, ids[i]);
    QCOMPARE(items[i].caption, "T" + QString::number(ids[i]));
  }
}

void TestFormText::storedTemplateIsCutTo2000Characters() {
  QString text;
  // The 2100 characters cycle through the 32 Cyrillic letters that start at 'а'.
  for (int i = 0; i < 2100; ++i)
    text.append(QChar(u'а' + i % 32));
  f->exec("INSERT INTO TEMPLATE (ID, NAME, FTEXT) VALUES (5, 'long', :FTEXT)",
          {{"FTEXT", templates::textForStore(text)}});
  Transaction tr(f->db);
  QCOMPARE(templates::loadText(tr, 5), text.left(2000));
  // An unknown template ID throws DatabaseError.
  QVERIFY_THROWS_EXCEPTION(DatabaseError, templates::loadText(tr, 999));
}

// Descriptors stored against their key order: the columns and the placeholders' positions
// still follow the keys, whatever a natural scan gives.
void TestFormText::descriptorsAreReadByKey() {
  const QStringList columns = GetListFields(f->db).split(QStringLiteral(", "));
  const TMasNameValue placeholders = readFieldPlaceholders(f->db).table;
  // With 12 descriptors plus ID there are 13 columns, so last is 11.
  const qint32 last = qint32(columns.size()) - 2; // the position of the last descriptor, before ID
  // An update keeps each record where it is stored: the keys now run backwards.
  f->exec("UPDATE RB_FIELDS SET ID = 100 - ID");
  QStringList reversed = columns.mid(0, last + 1);
  std::reverse(reversed.begin(), reversed.end());
  // The descriptor columns come out reversed, with ID still last.
  QCOMPARE(GetListFields(f->db), reversed.join(QStringLiteral(", ")) + QStringLiteral(", ID"));
  const TMasNameValue now = readFieldPlaceholders(f->db).table;
  QCOMPARE(now.size(), placeholders.size());
  for (qsizetype i = 0; i < now.size(); ++i) {
    const TNameValue &before = placeholders[placeholders.size() - 1 - i];
    QCOMPARE(now[i].Name, before.Name);
    // A placeholder's position becomes last minus its old one: [TEL] moves from 0 to 11.
    QCOMPARE(now[i].Value, last - before.Value);
  }
  // Putting the keys back leaves RB_FIELDS as the next test expects it.
  f->exec("UPDATE RB_FIELDS SET ID = 100 - ID");
}

void TestFormText::emptyDescriptorsGiveEmptyColumnList() {
  // Removes every descriptor, which is why this test runs last.
  f->exec("DELETE FROM RB_FIELDS");
  QCOMPARE(GetListFields(f->db), QString());
  QVERIFY(readFieldPlaceholders(f->db).table.isEmpty());
  // A query built on the empty list fails in the database and reaches the caller.
  QVERIFY_THROWS_EXCEPTION(DatabaseError,
                           FormText(f->db, "x", "SELECT  FROM CONTACTS", languageWith({}), false));
}

QTEST_GUILESS_MAIN(TestFormText)
#include "test_formtext.moc"
