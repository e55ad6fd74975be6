// The message constants, the line-break marker and the cached language-file reads.
#include "common/AppPaths.h"
#include "common/Cp1251.h"
#include "common/IniFile.h"
#include "common/LangConstants.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The tests share one temporary folder that stands in for the executable's folder. It holds an
// empty langs subfolder, so langFilePath("Test") points at a file that each test writes for
// itself.
class TestLangConstants : public QObject {
  Q_OBJECT

private slots:
  void init();
  void cleanup();
  void loadLangConstReadsEveryKey();
  void builtinTextsCoverEveryKey();
  void keysTheFileLacksGetTheBuiltinText();
  void damagedFile_data();
  void damagedFile();
  void getIniText_data();
  void getIniText();
  void mainTextWithTwoMarkersShowsThreeLines();
  void changedFileIsReadAgain();
  void reloadForgetsParsedFiles();

private:
  void writeLangFile(const QString &lang, const QString &text);
  void writeBytes(const QString &lang, const QByteArray &bytes);
  QTemporaryDir exeDir_;
};

// The override comes before the reload, so no file parsed from another folder is still cached when
// a test starts.
void TestLangConstants::init() {
  QVERIFY(exeDir_.isValid());
  QVERIFY(QDir(exeDir_.path()).mkpath("langs"));
  app_paths::overrideExecutableDir(exeDir_.path());
  reloadLangFiles();
}

// Restores the real executable folder and forgets the test files, so nothing parsed here is cached
// for later code.
void TestLangConstants::cleanup() {
  app_paths::overrideExecutableDir({});
  reloadLangFiles();
}

// Language files are checked as cp1251 text, so the text is encoded that way. Truncate matters
// because a shorter rewrite must not keep the tail of the older contents.
void TestLangConstants::writeLangFile(const QString &lang, const QString &text) {
  QFile file(langFilePath(lang));
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(cp1251::encode(text));
}

// Writes raw bytes, for rows whose files must fail the text check.
void TestLangConstants::writeBytes(const QString &lang, const QByteArray &bytes) {
  QFile file(langFilePath(lang));
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Each key gets the value "текст <key>", so a key read into the wrong member shows up as a
// mismatch. The Cyrillic word also checks the cp1251 decoding.
void TestLangConstants::loadLangConstReadsEveryKey() {
  QString text = "[Constant]\r\n";
  for (const auto &k : langConstantKeys())
    text += QString::fromLatin1(k.key) + "=текст " + QString::fromLatin1(k.key) + "\r\n";
  writeLangFile("Test", text);

  const LangConstants texts = LoadLangConst("Test");
  // Each entry of langConstantKeys carries a pointer to the LangConstants member it fills, and .*
  // reads that member.
  for (const auto &k : langConstantKeys())
    QCOMPARE(texts.*k.member, "текст " + QString::fromLatin1(k.key));
}

// The program carries a text for every message it shows, so none is ever shown blank.
void TestLangConstants::builtinTextsCoverEveryKey() {
  // A default-built LangConstants already holds the built-in text of every key.
  const LangConstants fresh;
  for (const auto &k : langConstantKeys()) {
    QVERIFY2(!builtinLangConstant(k.key).trimmed().isEmpty(), k.key);
    QCOMPARE(fresh.*k.member, builtinLangConstant(k.key));
  }
  // The spot check against a known Russian text shows the built-in table holds real texts, not
  // just non-empty ones.
  QCOMPARE(builtinLangConstant("stDelGroup"), QString("Удалить выбранную группу?"));
}

void TestLangConstants::keysTheFileLacksGetTheBuiltinText() {
  // "stDel=" has an empty value, which is treated like an absent key.
  writeLangFile("Test", "[Constant]\r\nstError=Fehler\r\nstDel=\r\n");
  const LangConstants texts = LoadLangConst("Test");
  QCOMPARE(texts.stError, QString("Fehler"));
  QCOMPARE(texts.stDel, builtinLangConstant("stDel"));           // present, but empty
  QCOMPARE(texts.stDelGroup, builtinLangConstant("stDelGroup")); // absent
  // A file that lacks keys is still reported as sound.
  QVERIFY(langFileProblem("Test").ok());
}

// Lets QTest keep the enum in a data column.
Q_DECLARE_METATYPE(TextFileProblem::Kind)

void TestLangConstants::damagedFile_data() {
  QTest::addColumn<QByteArray>("bytes"); // "absent": no file at all, "folder": a folder
  QTest::addColumn<TextFileProblem::Kind>("kind");
  QTest::addColumn<bool>("restOfFileUsed");
  using K = TextFileProblem::Kind;
  const QString text = "[TForm]\r\nFMain=Mein Fenster\r\n[Constant]\r\nstDel=Löschen?\r\n";
  QTest::newRow("missing") << QByteArray("absent") << K::Missing << false;
  QTest::newRow("unreadable") << QByteArray("folder") << K::Unreadable << false;
  QTest::newRow("UTF-8") << text.toUtf8() << K::Utf8 << false;
  // The multiplier is odd, so every 256 consecutive steps give each byte value once, control bytes
  // included.
  QByteArray random;
  for (int i = 0; i < 2000; ++i)
    random.append(char((i * 7919 + 13) % 256));
  QTest::newRow("random bytes") << random << K::NotText << false;
  // A missing [Constant] section is no problem: the file passes, and its other sections are still
  // read.
  QTest::newRow("without [Constant]")
      << cp1251::encode(u"[TForm]\r\nFMain=Mein Fenster\r\n") << K::None << true;
  // A value of 3,000,000 characters does not refuse the file. The value comes back cut to
  // IniFile::MaxValueLength.
  QTest::newRow("huge line: read, the value cut")
      << cp1251::encode(QString("[TForm]\r\nFMain=Mein Fenster\r\n[Constant]\r\nstError=") +
                        QString(3000000, u'ж') + "\r\n")
      << K::None << true;
}

// A file that is missing, unreadable or not cp1251 text is not used at all: every text comes
// from the built-in Russian file. A sound file without [Constant] keeps its other texts.
void TestLangConstants::damagedFile() {
  QFETCH(QByteArray, bytes);
  QFETCH(TextFileProblem::Kind, kind);
  QFETCH(bool, restOfFileUsed);
  // A row may leave either a folder or a file at this path, so both are removed before the next
  // row.
  QDir(langFilePath("Test")).removeRecursively();
  QFile::remove(langFilePath("Test"));
  // A folder at the file's path cannot be read as a file, which gives Unreadable.
  if (bytes == "folder")
    QVERIFY(QDir().mkpath(langFilePath("Test")));
  else if (bytes != "absent")
    writeBytes("Test", bytes);

  QCOMPARE(langFileProblem("Test").kind, kind);
  // describe gives an empty text exactly when there is no problem.
  QCOMPARE(langFileProblem("Test").describe(LangConstants()).isEmpty(), kind == TextFileProblem::Kind::None);
  const LangConstants texts = LoadLangConst("Test");
  // stError is skipped here because the huge-line row sets it.
  for (const auto &k : langConstantKeys())
    if (qstrcmp(k.key, "stError") != 0)
      QCOMPARE(texts.*k.member, builtinLangConstant(k.key));
  // Only the huge-line row contains stError, and its value must be exactly the maximum length.
  if (bytes.contains("stError"))
    QCOMPARE(texts.stError.size(), qsizetype(IniFile::MaxValueLength));
  else
    QCOMPARE(texts.stError, builtinLangConstant("stError"));
  // The text comes from the file when it is usable, otherwise from the built-in language file.
  QCOMPARE(langText("Test", "TForm", "FMain"),
           restOfFileUsed ? QString("Mein Fenster") : builtinLangFile()->readString("TForm", "FMain"));
  QVERIFY(!langText("Test", "TForm", "FMain").isEmpty());
}

void TestLangConstants::getIniText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("expected");
  QTest::newRow("empty") << QString() << QString();
  QTest::newRow("no marker") << "one line"
                             << "one line";
  // The literal is split because "\x04b" would be read as one hex escape, since b is a hex digit.
  QTest::newRow("every marker") << QString("a\x04\x04"
                                           "b\x04")
                                << "a\r\rb\r";
}

void TestLangConstants::getIniText() {
  QFETCH(QString, text);
  QFETCH(QString, expected);
  QCOMPARE(GetIniText(text), expected);
}

void TestLangConstants::mainTextWithTwoMarkersShowsThreeLines() {
  writeLangFile("Test", QString("[MainText]\r\nttContacts=first\x04second\x04third\r\n"));
  const QString shown = GetIniText(langText("Test", "MainText", "ttContacts"));
  // Two \x04 markers become two \r, which split into three lines.
  QCOMPARE(shown.split(u'\r'), QStringList({"first", "second", "third"}));
}

void TestLangConstants::changedFileIsReadAgain() {
  writeLangFile("Test", "[TLabel]\r\nlbOne=old\r\n");
  QCOMPARE(langText("Test", "TLabel", "lbOne"), QString("old"));
  // The new value has a different length from the old one, so the file's size changes with its
  // content.
  writeLangFile("Test", "[TLabel]\r\nlbOne=newer\r\n");
  QCOMPARE(langText("Test", "TLabel", "lbOne"), QString("newer"));
  QFile::remove(langFilePath("Test"));
  // Once the file is gone, the key reads as an empty string.
  QCOMPARE(langText("Test", "TLabel", "lbOne"), QString());
}

void TestLangConstants::reloadForgetsParsedFiles() {
  writeLangFile("Test", "[TLabel]\r\nlbOne=aaa\r\n");
  QCOMPARE(langText("Test", "TLabel", "lbOne"), QString("aaa"));
  // Same size and the same time stamp: the explicit reload still reads the new text.
  QFile file(langFilePath("Test"));
  // The time stamp is saved before the rewrite so it can be put back afterwards.
  const QDateTime stamp = QFileInfo(file).lastModified();
  writeLangFile("Test", "[TLabel]\r\nlbOne=bbb\r\n");
  // setFileTime works on an open file.
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
  file.close();
  // Size and time stamp match the parsed file, so only this explicit reload makes the next read
  // see "bbb".
  reloadLangFiles();
  QCOMPARE(langText("Test", "TLabel", "lbOne"), QString("bbb"));
}

QTEST_GUILESS_MAIN(TestLangConstants)
#include "test_langconstants.moc"
