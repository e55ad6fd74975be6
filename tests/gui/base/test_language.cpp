// Putting a language file's texts onto a window, its controls and its menu items.
#include "LanguageTestWindow.h"

#include "common/AppPaths.h"
#include "common/Cp1251.h"
#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"
#include "gui/base/Language.h"
#include "support/AppFolder.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

// A Qt Test case whose every slot runs between init and cleanup, so each test gets its own
// application folder and scripted dialogs, and no language file written by one test is seen by the
// next.
class TestLanguage : public QObject {
  Q_OBJECT

private slots:
  void init();
  void cleanup();
  void controlText_data();
  void controlText();
  void windowCaption_data();
  void windowCaption();
  void damagedLanguageFileGivesBuiltinTexts_data();
  void damagedLanguageFileGivesBuiltinTexts();
  void constantsAndTranslitFollowTheControls();
  void missingTranslitIsReportedOnceAndTextsStay();
  void oneWarningForBothFiles();

private:
  void writeFile(const QString &relative, const QString &text) { folder_->writeText(relative, text); }
  // Recreated in init and dropped in cleanup; every file a test writes goes under this folder
  // through writeFile or filePath.
  std::unique_ptr<AppFolder> folder_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
};

void TestLanguage::init() {
  folder_ = std::make_unique<AppFolder>();
  // Gives the language "Test" a transliteration file with the single rule б-b;
  // constantsAndTranslitFollowTheControls checks it, turning "бб" into "bb".
  writeFile("translit/Test.trs", "б-b\r\n");
  // Called once the new folder and its files exist, and again in cleanup after the folder is gone,
  // so the language files in use are read from the current test's folder only.
  reloadLangFiles();
  dialogs_ = std::make_unique<ScriptedDialogs>();
}

void TestLanguage::cleanup() {
  // Released in reverse order of creation: dialogs before the folder.
  dialogs_.reset();
  folder_.reset();
  reloadLangFiles();
}

void TestLanguage::controlText_data() {
  QTest::addColumn<QString>("section");
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("expected");

  // Character code 4 separates the items of a list value. For example, "a", sep, sep, "b" gives
  // the items a and b with no empty item between them, and the first item selected ("a|b @0").
  const QString sep(QChar(4));
  QTest::newRow("label") << "TLabel"
                         << "lbOne"
                         << "Метка"
                         << "lbOne"
                         << "Метка";
  QTest::newRow("names in other case") << "tlabel"
                                       << "LBONE"
                                       << "Метка"
                                       << "lbOne"
                                       << "Метка";
  // A null value writes "lbOne=" with nothing after it, and the label keeps its design caption.
  QTest::newRow("empty value keeps label caption") << "TLabel"
                                                   << "lbOne" << QString() << "lbOne"
                                                   << "design label";
  QTest::newRow("tool button") << "TToolButton"
                               << "tbOne"
                               << "Инструмент"
                               << "tbOne"
                               << "Инструмент";
  QTest::newRow("button") << "TButton"
                          << "butOne"
                          << "Кнопка"
                          << "butOne"
                          << "Кнопка";
  QTest::newRow("group box") << "TGroupBox"
                             << "gbxOne"
                             << "Рамка"
                             << "gbxOne"
                             << "Рамка";
  QTest::newRow("check box") << "TCheckBox"
                             << "cbOne"
                             << "Флажок"
                             << "cbOne"
                             << "Флажок";
  QTest::newRow("data-bound check box") << "TDBCheckBox"
                                        << "dbcbOne"
                                        << "Журнал"
                                        << "dbcbOne"
                                        << "Журнал";
  // The section must name the control's own class: a TCheckBox section does not reach a
  // TDBCheckBox, nor does a TLabel section reach a class derived from a label.
  QTest::newRow("data-bound check box is no check box") << "TCheckBox"
                                                        << "dbcbOne"
                                                        << "Журнал"
                                                        << "dbcbOne"
                                                        << "design db check";
  QTest::newRow("derived label is no label") << "TLabel"
                                             << "lbDerived"
                                             << "Метка"
                                             << "lbDerived"
                                             << "design derived";
  QTest::newRow("wrong section") << "TButton"
                                 << "lbOne"
                                 << "Кнопка"
                                 << "lbOne"
                                 << "design label";
  QTest::newRow("page caption") << "TTabSheet"
                                << "TSOne"
                                << "Страница"
                                << "TSOne"
                                << "Страница";
  QTest::newRow("page with hidden tab") << "TTabSheet"
                                        << "TSTwo"
                                        << "Скрытая"
                                        << "TSTwo"
                                        << "Скрытая";
  QTest::newRow("menu item") << "TMenuItem"
                             << "miOne"
                             << "Пункт"
                             << "miOne"
                             << "Пункт";
  QTest::newRow("item of a menu hung on a button") << "TMenuItem"
                                                   << "miLoose"
                                                   << "Пункт"
                                                   << "miLoose"
                                                   << "Пункт";
  QTest::newRow("plain action is no menu item") << "TMenuItem"
                                                << "ActOne"
                                                << "Действие"
                                                << "ActOne"
                                                << "design action";
  // Only the window passed to SetLang is changed; a label inside a child window keeps its design
  // text even when the file names it.
  QTest::newRow("control of a child window untouched") << "TLabel"
                                                       << "lbInChild"
                                                       << "Метка"
                                                       << "lbInChild"
                                                       << "design child label";
  QTest::newRow("list a,4,4,b gives a and b, a selected") << "TComboBox"
                                                          << "cbxOne"
                                                          << "a" + sep + sep + "b"
                                                          << "cbxOne"
                                                          << "a|b @0";
  QTest::newRow("list without separator gives one item") << "TComboBox"
                                                         << "cbxOne"
                                                         << "один"
                                                         << "cbxOne"
                                                         << "один @0";
  QTest::newRow("list items are not trimmed") << "TComboBox"
                                              << "cbxOne"
                                              << "a " + sep + " b " + sep + "c"
                                              << "cbxOne"
                                              << "a | b |c @0";
  // An empty list value leaves the design list as it is, two items with the second selected; a
  // value of separators only empties the list and selects nothing (" @-1").
  QTest::newRow("empty list value keeps the list") << "TComboBox"
                                                   << "cbxOne" << QString() << "cbxOne"
                                                   << "x|y @1";
  QTest::newRow("separators only empty the list") << "TComboBox"
                                                  << "cbxOne" << sep + sep << "cbxOne"
                                                  << " @-1";
}

// Writes a language file holding the single entry from the row, applies it to a fresh window and
// compares the text the control shows. It also checks that the caption is untouched, that no wait
// cursor is left set and that no dialog was shown.
void TestLanguage::controlText() {
  QFETCH(QString, section);
  QFETCH(QString, key);
  QFETCH(QString, value);
  QFETCH(QString, control);
  QFETCH(QString, expected);

  // The file is "[section]" followed by one "key=value" line, each ending in CRLF.
  writeFile("langs/Test.ini", "[" + section + "]\r\n" + key + "=" + value + "\r\n");
  LanguageTestWindow window;
  // The result of load is dereferenced without a check; windowCaption's "missing file" row relies
  // on load returning a set even when langs/Test.ini does not exist.
  SetLang(*LanguageSet::load("Test"), &window);
  QCOMPARE(window.shown(control), expected);
  QCOMPARE(window.windowTitle(), QString("design title")); // SetLang leaves the caption
  QCOMPARE(dialogs_->waitCursorDepth, 0);
  QVERIFY(dialogs_->shown.isEmpty());
}

// Unlike SetLang, SetLangForm sets the caption from key FTest in [TForm]. An empty value, a
// missing key or a missing file all empty the caption instead of keeping the design title.
void TestLanguage::windowCaption_data() {
  QTest::addColumn<QString>("file"); // null: no language file
  QTest::addColumn<QString>("expected");
  QTest::newRow("caption from the file") << "[TForm]\r\nFTest=Окно\r\n"
                                         << "Окно";
  QTest::newRow("key in other case") << "[tform]\r\nftest=Окно\r\n"
                                     << "Окно";
  QTest::newRow("empty value empties the caption") << "[TForm]\r\nFTest=\r\n" << QString();
  QTest::newRow("missing key empties the caption") << "[TForm]\r\nFOther=Окно\r\n" << QString();
  QTest::newRow("missing file empties the caption") << QString() << QString();
}

void TestLanguage::windowCaption() {
  QFETCH(QString, file);
  QFETCH(QString, expected);
  // A null file writes nothing, so langs/Test.ini is absent from this test's fresh folder.
  if (!file.isNull())
    writeFile("langs/Test.ini", file);
  LanguageTestWindow window;
  SetLangForm(*LanguageSet::load("Test"), &window);
  QCOMPARE(window.windowTitle(), expected);
}

// Each row damages langs/Broken.ini in one way. The reason is the [Constant] key whose built-in
// text the warning must contain, and "absent" stands for no file at all.
void TestLanguage::damagedLanguageFileGivesBuiltinTexts_data() {
  QTest::addColumn<QByteArray>("bytes"); // "absent": no file
  QTest::addColumn<QString>("reason");
  QTest::newRow("missing") << QByteArray("absent") << "stFileMissing";
  QTest::newRow("UTF-8") << QString("[TLabel]\r\nlbOne=Метка\r\n").toUtf8() << "stFileUtf8";
  QTest::newRow("binary") << QByteArray("[TLabel]\r\nlbOne=\x01\x02\r\n") << "stFileNotText";
}

// The built-in Russian file answers for a file that cannot be used: controls it does not
// name keep their design texts, every constant has its text, and one warning names the file.
void TestLanguage::damagedLanguageFileGivesBuiltinTexts() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, reason);
  // The transliteration file is present, so the language file is the only thing the warning can be
  // about.
  writeFile("translit/Broken.trs", "б-b\r\n");
  // The bytes are written as given through QFile rather than writeFile, so the UTF-8 and non-text
  // rows reach the loader exactly as listed.
  if (bytes != "absent") {
    QFile file(folder_->filePath("langs/Broken.ini"));
    // The langs folder is made first, because QFile::open does not create missing directories.
    QVERIFY(QDir().mkpath(folder_->filePath("langs")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  LanguageTestWindow window;
  auto old = std::make_shared<LanguageSet>();
  old->texts.stError = "old";
  CurrentLanguage current(old);
  // applyLanguage puts the fallback set into current and reports the damaged file once through the
  // scripted dialogs. SetLangForm is then called separately, so the caption can be checked against
  // the built-in file.
  applyLanguage(current, "Broken", &window, *dialogs_);
  SetLangForm(*current.set(), &window);
  QCOMPARE(window.windowTitle(), builtinLangFile()->readString("TForm", "FTest"));
  QCOMPARE(window.shown("lbOne"), QString("design label"));
  QCOMPARE(window.shown("cbxOne"), QString("x|y @1"));
  for (const auto &k : langConstantKeys())
    QCOMPARE(current.set()->texts.*k.member, builtinLangConstant(k.key));

  QCOMPARE(dialogs_->shown.size(), 1);
  const QString text = dialogs_->shown.first().text;
  QVERIFY2(text.contains(QDir::toNativeSeparators(langFilePath("Broken"))), qPrintable(text));
  // Only the text before the first '%' of the reason's built-in message is looked for, since what
  // follows a placeholder changes once the arguments are filled in.
  QVERIFY2(text.contains(builtinLangConstant(reason.toLatin1().constData()).section(u'%', 0, 0)),
           qPrintable(text));
  QCOMPARE(dialogs_->shown.first().icon, Dialogs::Icon::Warning);
  // Each dialog puts the set in force onto itself: the news is not told again ...
  LanguageTestWindow dialog;
  // Applying the set already in force to another window shows no new warning.
  SetLang(*current.set(), &dialog);
  QCOMPARE(dialogs_->shown.size(), 1);
  // ... but each time the operator applies the language.
  applyLanguage(current, "Broken", &window, *dialogs_);
  QCOMPARE(dialogs_->shown.size(), 2);
}

// Constants named in [Constant] override the built-in ones, while keys the file lacks fall back to
// the built-in texts. The transliteration comes from translit/Test.trs, written in init.
void TestLanguage::constantsAndTranslitFollowTheControls() {
  writeFile("langs/Test.ini",
            "[TLabel]\r\nlbOne=Метка\r\n[Constant]\r\nstError=Ошибка\r\nstSuccOp=Готово\r\n");
  LanguageTestWindow window;
  CurrentLanguage current;
  applyLanguage(current, "Test", &window, *dialogs_);
  // The set in force is read once and kept in applied, so every check below looks at the same set.
  const SharedLanguage applied = current.set();
  QCOMPARE(applied->name, QString("Test"));
  QCOMPARE(window.shown("lbOne"), QString("Метка"));
  QCOMPARE(applied->texts.stError, QString("Ошибка"));
  QCOMPARE(applied->texts.stSuccOp, QString("Готово"));
  QCOMPARE(applied->texts.stDel, builtinLangConstant("stDel")); // a key the file lacks
  // The rule б-b from init applies to each letter: "бб" becomes "bb".
  QCOMPARE(applied->translit.apply("бб"), QString("bb"));
  QVERIFY(dialogs_->shown.isEmpty());
  QCOMPARE(dialogs_->waitCursorDepth, 0);
}

// langs/Other.ini exists but translit/Other.trs does not. The texts still come from the file, the
// transliteration is empty, and one warning names the missing file.
void TestLanguage::missingTranslitIsReportedOnceAndTextsStay() {
  writeFile("langs/Other.ini", "[TLabel]\r\nlbOne=Метка\r\n[Constant]\r\nstError=Ошибка\r\n");
  auto before = std::make_shared<LanguageSet>();
  before->translit.parse("x-y");
  before->placeholders = {{1, "[NAM]"}};
  CurrentLanguage current(before);
  LanguageTestWindow window;
  applyLanguage(current, "Other", &window, *dialogs_);

  QCOMPARE(dialogs_->shown.size(), 1);
  const QString text = dialogs_->shown.first().text;
  const SharedLanguage applied = current.set();
  // The path is checked with forward slashes here, while damagedLanguageFileGivesBuiltinTexts
  // checks the native form.
  QVERIFY2(text.contains("translit/Other.trs") && text.contains(applied->texts.stFileMissing),
           qPrintable(text));
  QCOMPARE(dialogs_->waitCursorDepth, 0);
  QCOMPARE(window.shown("lbOne"), QString("Метка"));
  QCOMPARE(applied->texts.stError, QString("Ошибка"));
  QVERIFY(applied->translit.sources().isEmpty());
  // With no rules at all, apply returns its input unchanged.
  QCOMPARE(applied->translit.apply("x"), QString("x"));
  // The placeholder table comes over; the set it replaced keeps its own table whole.
  QCOMPARE(applied->placeholders.size(), 1);
  QCOMPARE(applied->placeholders[0].Name, QString("[NAM]"));
  QCOMPARE(before->translit.apply("x"), QString("y"));
}

// A broken language file and a missing transliteration file make one warning, naming both.
void TestLanguage::oneWarningForBothFiles() {
  // Neither langs/Nowhere.ini nor translit/Nowhere.trs exists in the fresh folder, so both
  // problems must be reported in a single dialog.
  LanguageTestWindow window;
  CurrentLanguage current;
  applyLanguage(current, "Nowhere", &window, *dialogs_);
  QCOMPARE(dialogs_->shown.size(), 1);
  const QString text = dialogs_->shown.first().text;
  QVERIFY2(text.contains("langs/Nowhere.ini") && text.contains("translit/Nowhere.trs"), qPrintable(text));
  QVERIFY(!current.set()->translit.usable());
}

// QTEST_MAIN supplies main, creates the application object and runs every private slot in turn,
// with init before and cleanup after each one.
QTEST_MAIN(TestLanguage)
#include "test_language.moc"
