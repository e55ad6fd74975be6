// The settings sub-pages over a real database: edit mode while the page shows, storing on
// leaving and on the save buttons, the gateway edits, the log file chooser, the pause edit,
// the sending limits and the language choice.
#include "common/AppPaths.h"
#include "common/Cp1251.h"
#include "common/IniFile.h"
#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"
#include "data/Query.h"
#include "data/SendingLimits.h"
#include "data/TDModule.h"
#include "gui/sending/SendingPage.h"
#include "gui/sending/SettingsController.h"
#include "support/AppFolder.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QFile>
#include <QSpinBox>
#include <QTest>

#include <memory>

namespace {
// Types text key by key, a character outside the basic plane (both halves) as one key.
void typeCharacters(QWidget *widget, const QString &text) {
  // Each pass sends one key event and then skips the characters it consumed. For example,
  // "a\U0001F511" has three UTF-16 units: "a" goes alone, then the surrogate pair goes as one key.
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Width is 2 only when a high surrogate has a unit after it. A lone high surrogate at the end
    // of the text goes out as a key of its own.
    const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, width), Qt::NoModifier);
    i += width - 1;
  }
}
} // namespace

// Each test function gets fresh instances of every member. QtTest calls init before each test and
// cleanup after it, so a test always starts on a new database and a new page.
class TestSettings : public QObject {
  Q_OBJECT
  std::unique_ptr<AppFolder> folder;
  std::unique_ptr<TestDatabase> database;
  std::unique_ptr<TDModule> dm;
  std::unique_ptr<ScriptedDialogs> dialogs;
  std::unique_ptr<CurrentLanguage> language;
  std::unique_ptr<SendingPage> page;
  // Built last in init and reset first in cleanup, because it is constructed from the page, the
  // data module, the dialogs and the language.
  std::unique_ptr<SettingsController> c;

  // Reads through set() on every call, so after a language is applied the texts come from the new
  // set.
  const LangConstants &texts() const { return language->set()->texts; }
  // Reads the first row of RB_OPTIONS. The tests take an invalid result to mean NULL (or no row)
  // in that column.
  QVariant stored(const QString &column) {
    // Read on the default transaction, where the row is posted.
    Query q(dm->IBTrDef, "SELECT " + column + " FROM RB_OPTIONS");
    q.open();
    // When the table has no row, fetch fails and the result is an invalid QVariant.
    const QVariant v = q.fetch() ? q.value(0) : QVariant();
    q.close();
    return v;
  }
  // Writes on a transaction of its own, committed when it ends. IBOptions does not see the change
  // until it is refreshed or reopened, which is why the tests refresh after each exec.
  void exec(const QString &sql) {
    Transaction tr(dm->KyvBase, Transaction::Ending::Commit);
    Query(tr, sql).execute();
  }

private slots:
  void init();
  void cleanup();

  void gatewayEditsReloadOnlyWhenBothEmpty_data();
  void gatewayEditsReloadOnlyWhenBothEmpty();
  void gatewaySaveLeavesRowInBrowseSoSaveDoesNothing();
  void saveStoresRowAndConfirms();
  void leavingPageStoresTypedValues();
  void logFileChooser_data();
  void logFileChooser();
  void logBoxOnlyEnablesChooser();
  void pauseEditTakesIntegerCharactersOnly_data();
  void pauseEditTakesIntegerCharactersOnly();
  void sendingLimitsAreStoredAndShownAgain_data();
  void sendingLimitsAreStoredAndShownAgain();
  void emptySendingLimitsShowTheirDefaultsAndStayEmpty();
  void quietHoursAreStoredAsTimes_data();
  void quietHoursAreStoredAsTimes();
  void applyingLanguageWithNothingSelectedStoresEmptyName();
  void emptyOptionsTableGetsItsRowOnFirstSave();
  void unstorableCharacterIsRefusedAndKept_data();
  void unstorableCharacterIsRefusedAndKept();
  void gatewayAccountRefusedAndCutAloud();
};

// Language and folder come first because the page and controller are built from them. The module
// opens on the database's path before the controller receives it.
void TestSettings::init() {
  folder = std::make_unique<AppFolder>();
  folder->copyShippedFiles();
  language = std::make_unique<CurrentLanguage>(LanguageSet::load("Russian"));
  database = std::make_unique<TestDatabase>();
  dm = std::make_unique<TDModule>();
  dm->openAt(database->path());
  dialogs = std::make_unique<ScriptedDialogs>();
  page = std::make_unique<SendingPage>(*dialogs, *language);
  c = std::make_unique<SettingsController>(page.get(), page.get(), dm.get(), *dialogs, *language);
}

// Resets in dependency order: the controller before the page and module it was given, and the
// module before the database it has open.
void TestSettings::cleanup() {
  c.reset();
  page.reset();
  dialogs.reset();
  dm.reset();
  database.reset();
  folder.reset();
  language.reset();
}

// Only the first row expects the stored login and password back. In the other two rows a single
// cleared edit is left as typed.
void TestSettings::gatewayEditsReloadOnlyWhenBothEmpty_data() {
  QTest::addColumn<QString>("login");
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("expectedLogin");
  QTest::addColumn<QString>("expectedPassword");
  QTest::newRow("both cleared: reloaded") << ""
                                          << ""
                                          << "user"
                                          << "secret";
  QTest::newRow("only login cleared: kept") << ""
                                            << "typed"
                                            << ""
                                            << "typed";
  QTest::newRow("only password cleared: kept") << "typed"
                                               << ""
                                               << "typed"
                                               << "";
}

// The values are written behind the module's back and then refreshed into IBOptions. TSInterShow
// loads them into the edits, and showing and hiding the options sub-page before showing the
// gateway sub-page again triggers the reload decision.
void TestSettings::gatewayEditsReloadOnlyWhenBothEmpty() {
  QFETCH(QString, login);
  QFETCH(QString, password);
  QFETCH(QString, expectedLogin);
  QFETCH(QString, expectedPassword);
  // Checked before anything is shown: the edits are not filled at construction.
  QVERIFY(page->edLoginSh->text().isEmpty()); // empty until the sub-page is shown
  exec("UPDATE RB_OPTIONS SET SHLOGIN = 'user', SHPASSWORD = 'secret'");
  dm->IBOptions.refresh();
  c->TSInterShow();
  QCOMPARE(page->edLoginSh->text(), QString("user"));
  QCOMPARE(page->edPassSh->text(), QString("secret"));
  page->edLoginSh->setText(login);
  page->edPassSh->setText(password);
  c->TSOptionsShow();
  c->TSOptionsHide();
  c->TSInterShow();
  QCOMPARE(page->edLoginSh->text(), expectedLogin);
  QCOMPARE(page->edPassSh->text(), expectedPassword);
}

// After the gateway save the row is in Browse with both columns stored. The general Save that
// follows finds nothing to post and shows no dialog.
void TestSettings::gatewaySaveLeavesRowInBrowseSoSaveDoesNothing() {
  c->TS4Show();
  page->edLoginSh->setText("acc");
  page->edPassSh->setText("pw");
  c->butSaveShClick();
  QCOMPARE(dm->IBOptions.state(), DataSet::State::Browse);
  QCOMPARE(stored("SHLOGIN").toString(), QString("acc"));
  QCOMPARE(stored("SHPASSWORD").toString(), QString("pw"));
  c->butSaveClick();
  QVERIFY(dialogs->shown.isEmpty());
}

// Unlike the gateway save, Save posts the row, confirms with one dialog and leaves the row in Edit
// so typing can continue.
void TestSettings::saveStoresRowAndConfirms() {
  c->TS4Show();
  QCOMPARE(dm->IBOptions.state(), DataSet::State::Edit);
  QTest::keyClicks(page->DBEdit6, "pop.example");
  c->butSaveClick();
  QCOMPARE(dialogs->shown.size(), 1);
  QCOMPARE(dialogs->shown[0].text, texts().stSuccOp);
  QCOMPARE(dialogs->shown[0].title, QString("Brisklane"));
  QCOMPARE(stored("EMPOP").toString(), QString("pop.example"));
  QCOMPARE(dm->IBOptions.state(), DataSet::State::Edit);
}

// Hiding the sub-page posts the row and leaves it in Browse.
void TestSettings::leavingPageStoresTypedValues() {
  c->TS4Show();
  QTest::keyClicks(page->DBEdit4, "mailuser");
  QCOMPARE(page->DBEdit4->text(), QString("mailuser"));
  c->TS4Hide();
  QCOMPARE(dm->IBOptions.state(), DataSet::State::Browse);
  QCOMPARE(stored("EMLOGIN").toString(), QString("mailuser"));
  // Typing into a bound edit outside edit mode puts the row into edit mode by itself.
  QTest::keyClicks(page->DBEdit5, "x");
  QCOMPARE(dm->IBOptions.state(), DataSet::State::Edit);
}

// Each row says where the chosen name ends up. ".txt" is added even when the name already ends in
// it.
void TestSettings::logFileChooser_data() {
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<QString>("expected"); // relative to the folder; empty: LOGFILE unchanged
  QTest::newRow("plain name") << "modem"
                              << "modem.txt";
  QTest::newRow("name already ending in .txt") << "modem.txt"
                                               << "modem.txt.txt";
  QTest::newRow("folder missing: nothing stored") << "missing/modem"
                                                  << "";
  // The mixed name is compared against what the code page can encode. The test body branches on
  // that.
  QTest::newRow("name the code page lacks: refused") << QString::fromUtf8("журнал中") << "";
}

// Each run starts with a log file configured and logging on. An unsaved change in DBEdit4 shows
// what happens to other edits when the chooser acts.
void TestSettings::logFileChooser() {
  QFETCH(QString, chosen);
  QFETCH(QString, expected);
  exec("UPDATE RB_OPTIONS SET LOGFILE = 'old.txt', GSMLOG = 1");
  dm->IBOptions.refresh();
  // Puts text in the file the chooser should pick, so the size check at the end proves it was
  // emptied. With no expected file, an unrelated name is written instead.
  folder->writeText(expected.isEmpty() ? "unused" : expected, "earlier log lines");
  c->TS4Show();
  QTest::keyClicks(page->DBEdit4, "pending");
  // Queued answer for the file dialog that sbLogFileClick opens.
  dialogs->fileAnswers.enqueue(folder->filePath(chosen));
  c->sbLogFileClick();
  if (cp1251::canEncode(chosen)) {
    QCOMPARE(dialogs->messageTexts(), QStringList()); // nothing is reported either way
  } else {
    // Refused before anything is touched: said, and the other typed change is kept.
    QCOMPARE(dialogs->messageTexts(),
             QStringList{GetIniText(texts().stCharField.arg(page->dbcbLog->text(), "中"))});
    QCOMPARE(page->DBEdit4->text(), QString("pending"));
    QCOMPARE(stored("LOGFILE").toString(), QString("old.txt"));
    return;
  }
  // A missing folder leaves LOGFILE as it was. The typed EMLOGIN is neither stored nor kept in the
  // edit.
  if (expected.isEmpty()) {
    QCOMPARE(stored("LOGFILE").toString(), QString("old.txt"));
    QVERIFY(!stored("EMLOGIN").isValid()); // the other unsaved change was discarded
    QCOMPARE(page->DBEdit4->text(), QString());
    return;
  }
  // The full path in the folder is stored and shown, not the name as chosen.
  QCOMPARE(stored("LOGFILE").toString(), folder->filePath(expected));
  QCOMPARE(page->dbeLogFile->text(), folder->filePath(expected));
  QFile log(folder->filePath(expected));
  QVERIFY(log.exists());
  QCOMPARE(log.size(), 0); // emptied at once
}

// Unchecking the log box only disables the chooser button. Leaving stores GSMLOG as 0 and keeps
// the file path.
void TestSettings::logBoxOnlyEnablesChooser() {
  exec("UPDATE RB_OPTIONS SET LOGFILE = '/tmp/x.txt', GSMLOG = 1");
  dm->IBOptions.refresh();
  // With GSMLOG = 1 the box and the enabled button show as soon as the row is refreshed, before
  // the sub-page is shown.
  QVERIFY(page->dbcbLog->isChecked());
  QVERIFY(page->sbLogFile->isEnabled());
  c->TS4Show();
  page->dbcbLog->click();
  QVERIFY(!page->sbLogFile->isEnabled());
  c->TS4Hide();
  QCOMPARE(stored("GSMLOG").toInt(), 0);
  QCOMPARE(stored("LOGFILE").toString(), QString("/tmp/x.txt")); // the log stays in force
  // Cancelling the chooser changes nothing.
  c->TS4Show();
  page->dbcbLog->click();
  // No file answer is queued here.
  c->sbLogFileClick();
  QCOMPARE(stored("LOGFILE").toString(), QString("/tmp/x.txt"));
}

// The edit keeps digits and a leading minus only. For example, "4-" shows "4", and "12345678901"
// stops after nine digits at 123456789.
void TestSettings::pauseEditTakesIntegerCharactersOnly_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QVariant>("value");
  QTest::newRow("digits") << "15"
                          << "15" << QVariant(15);
  QTest::newRow("letters refused") << "1a2b"
                                   << "12" << QVariant(12);
  QTest::newRow("negative") << "-3"
                            << "-3" << QVariant(-3);
  QTest::newRow("sign only later") << "4-"
                                   << "4" << QVariant(4);
  QTest::newRow("too many digits for the column") << "12345678901"
                                                  << "123456789" << QVariant(123456789);
}

// Cleared first so the typed characters are not added to whatever the edit already shows.
void TestSettings::pauseEditTakesIntegerCharactersOnly() {
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  QFETCH(QVariant, value);
  c->TS4Show();
  page->DBEdit1->clear();
  QTest::keyClicks(page->DBEdit1, typed);
  QCOMPARE(page->DBEdit1->text(), shown);
  c->TS4Hide();
  QCOMPARE(stored("GSMTIME"), value);
}

// A refused key leaves the box as it was. "0" in an empty-selection in-flight box is refused, so
// its 16 stays. For "300", "30" is kept and the third key refused. "100001" keeps 10000. "-5"
// drops the minus and keeps 5.
void TestSettings::sendingLimitsAreStoredAndShownAgain_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("column");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("value"); // stored, and shown once the page is made anew
  QTest::newRow("in flight") << "seInFlight"
                             << "INFLIGHT"
                             << "40" << 40;
  QTest::newRow("in flight: none refused") << "seInFlight"
                                           << "INFLIGHT"
                                           << "0" << 16;
  QTest::newRow("in flight: past the most refused") << "seInFlight"
                                                    << "INFLIGHT"
                                                    << "300" << 30;
  QTest::newRow("rate cap") << "seRateCap"
                            << "RATECAP"
                            << "250" << 250;
  QTest::newRow("rate cap: past the most refused") << "seRateCap"
                                                   << "RATECAP"
                                                   << "100001" << 10000;
  QTest::newRow("rate cap: negative refused") << "seRateCap"
                                              << "RATECAP"
                                              << "-5" << 5;
}

// The box is found by object name, selected whole and typed over.
void TestSettings::sendingLimitsAreStoredAndShownAgain() {
  QFETCH(QString, box);
  QFETCH(QString, column);
  QFETCH(QString, typed);
  QFETCH(int, value);
  c->TS4Show();
  // Looked up by object name, so the row's box string must match the widget's objectName.
  auto *spin = page->findChild<QSpinBox *>(box);
  QVERIFY(spin);
  spin->selectAll();
  QTest::keyClicks(spin, typed);
  c->TS4Hide();
  QCOMPARE(stored(column).toInt(), value);
  // A run reads the limits on a transaction of its own: what leaving the page stored is
  // committed.
  const SendingLimits limits = readSendingLimits(dm->KyvBase);
  QCOMPARE(column == "INFLIGHT" ? limits.inFlight : limits.rateCap, value);

  // The controller goes before the page it points into. The module is closed and reopened on the
  // same file, so the new page shows only what was committed.
  c.reset();
  page.reset();
  dm->close();
  dm->openAt(database->path());
  page = std::make_unique<SendingPage>(*dialogs, *language);
  c = std::make_unique<SettingsController>(page.get(), page.get(), dm.get(), *dialogs, *language);
  QCOMPARE(page->findChild<QSpinBox *>(box)->value(), value);
}

// A row from before the limits holds NULL: the boxes show the defaults it stands for, and
// leaving the page writes nothing in their place.
void TestSettings::emptySendingLimitsShowTheirDefaultsAndStayEmpty() {
  // NULL is written directly. Before any showing, the boxes already read 16 and 0.
  exec("UPDATE RB_OPTIONS SET INFLIGHT = NULL, RATECAP = NULL");
  dm->IBOptions.refresh();
  QCOMPARE(page->seInFlight->value(), 16);
  QCOMPARE(page->seRateCap->value(), 0);
  c->TS4Show();
  QTest::keyClicks(page->DBEdit4, "mailuser");
  c->TS4Hide();
  // The row was posted, since EMLOGIN reached it, yet both limit columns still read as NULL.
  QCOMPARE(stored("EMLOGIN").toString(), QString("mailuser"));
  QVERIFY(!stored("INFLIGHT").isValid());
  QVERIFY(!stored("RATECAP").isValid());
}

// The two times of the quiet hours: stored as "HH:MM" once they read as a time, empty
// otherwise (no quiet hours), and shown again as stored.
void TestSettings::quietHoursAreStoredAsTimes_data() {
  // "6:30" is stored padded as "06:30". "25:00" and "8" do not read as times, so both columns stay
  // NULL.
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("to");
  QTest::addColumn<QVariant>("storedFrom");
  QTest::addColumn<QVariant>("storedTo");
  QTest::newRow("a night window") << "22:00"
                                  << "6:30" << QVariant("22:00") << QVariant("06:30");
  QTest::newRow("not a time") << "25:00"
                              << "8" << QVariant() << QVariant();
}

void TestSettings::quietHoursAreStoredAsTimes() {
  QFETCH(QString, from);
  QFETCH(QString, to);
  QFETCH(QVariant, storedFrom);
  QFETCH(QVariant, storedTo);
  c->TS4Show();
  QTest::keyClicks(page->edQuietFrom, from);
  QTest::keyClicks(page->edQuietTo, to);
  c->TS4Hide();
  QCOMPARE(stored("QUIETFROM"), storedFrom);
  QCOMPARE(stored("QUIETTO"), storedTo);
  // Refreshed from the stored row. An empty QVariant's toString() is empty, so the "not a time"
  // row expects an empty edit.
  dm->IBOptions.refresh();
  QCOMPARE(page->edQuietFrom->text(), storedFrom.toString());
}

// First a named language is applied, then one with no selection.
void TestSettings::applyingLanguageWithNothingSelectedStoresEmptyName() {
  page->cbxLang->addItems({"English", "Russian"});
  page->cbxLang->setCurrentIndex(0);
  c->butApplyClick();
  QCOMPARE(language->set()->name, QString("English"));
  // The default "?" is returned only when the key is absent, so a matching "English" shows the
  // write went through.
  QCOMPARE(IniFile(folder->filePath("kyv.ini")).readString("params", "Lang", "?"), QString("English"));
  // The button's caption is taken from the newly applied language.
  QCOMPARE(page->butSave->text(), langText("English", "TButton", "butSave"));

  // Index -1 leaves the combo with no current text.
  page->cbxLang->setCurrentIndex(-1);
  dialogs->clear();
  c->butApplyClick(); // no language file and no transliteration file for an empty name
  QCOMPARE(language->set()->name, QString());
  const IniFile ini(folder->filePath("kyv.ini"));
  // The key exists and holds an empty string, which the "?" default rules out as a missing key.
  QVERIFY(ini.hasKey("params", "Lang"));
  QCOMPARE(ini.readString("params", "Lang", "?"), QString());
}

// Closing and reopening IBOptions after the delete makes the dataset see an empty table, so
// showing the sub-page starts an insert.
void TestSettings::emptyOptionsTableGetsItsRowOnFirstSave() {
  exec("DELETE FROM RB_OPTIONS");
  dm->IBOptions.close();
  dm->IBOptions.open();
  c->TS4Show();
  QCOMPARE(dm->IBOptions.state(), DataSet::State::Insert);
  QTest::keyClicks(page->DBEdit1, "7");
  c->butSaveClick();
  QCOMPARE(dialogs->shown.size(), 1);
  QCOMPARE(stored("GSMTIME").toInt(), 7);
  QVERIFY(stored("ID").toInt() > 1); // a key from the generator
  c->TS4Hide();
  // Hiding after the save does not insert a second row.
  QCOMPARE(stored("COUNT(*)").toInt(), 1);
}

void TestSettings::unstorableCharacterIsRefusedAndKept_data() {
  QTest::addColumn<QString>("how"); // how the row is to be stored
  QTest::newRow("Save") << "save";
  QTest::newRow("leaving the sub-page and the page") << "leave";
}

// A mailbox password with a character the code page lacks: the refusal names the field and
// the character, all three mailbox fields keep what was typed and nothing is lost.
void TestSettings::unstorableCharacterIsRefusedAndKept() {
  QFETCH(QString, how);
  c->TS4Show();
  QTest::keyClicks(page->DBEdit4, "user");
  // typeCharacters sends the key emoji's two UTF-16 units as one key, as a keyboard would.
  typeCharacters(page->DBEdit5, QString::fromUtf8("пароль\U0001F511"));
  QTest::keyClicks(page->DBEdit6, "pop.example");
  if (how == "save") {
    c->butSaveClick();
  } else {
    // Both hide handlers run in turn, yet the expected list holds a single message.
    c->TSOptionsHide();
    c->TS4Hide(); // the page and its sub-page hide together: told once
  }
  QCOMPARE(dialogs->messageTexts(),
           QStringList{GetIniText(texts().stCharField.arg("Пароль", QString::fromUtf8("\U0001F511")))});
  QCOMPARE(page->DBEdit4->text(), QString("user"));
  QCOMPARE(page->DBEdit5->text(), QString::fromUtf8("пароль\U0001F511"));
  QCOMPARE(page->DBEdit6->text(), QString("pop.example"));
  // The row is still being edited and nothing reached the table, so correcting the password and
  // saving stores all three typed fields together.
  QVERIFY(dm->IBOptions.isEditing());
  QVERIFY(!stored("EMLOGIN").isValid());

  // Corrected, the row is stored with everything typed.
  dialogs->clear();
  c->TS4Show();
  page->DBEdit5->selectAll();
  // Typing over the selection replaces the whole password, leaving only the characters the code
  // page can encode.
  typeCharacters(page->DBEdit5, "пароль");
  c->butSaveClick();
  QCOMPARE(dialogs->messageTexts(), QStringList{texts().stSuccOp});
  QCOMPARE(stored("EMLOGIN").toString(), QString("user"));
  QCOMPARE(stored("EMPASS").toString(), QString("пароль"));
  QCOMPARE(stored("EMPOP").toString(), QString("pop.example"));
}

// The gateway edits stop at the columns' 30 characters, and say so; a character the code
// page lacks is refused before the row is touched.
void TestSettings::gatewayAccountRefusedAndCutAloud() {
  c->TS4Show();
  page->edPassSh->setFocus();
  // 35 keys are typed; the edit keeps 30.
  QTest::keyClicks(page->edPassSh, QString(35, u'p'));
  QCOMPARE(page->edPassSh->text(), QString(30, u'p'));
  // QTRY_COMPARE polls until the list matches or the timeout expires.
  QTRY_COMPARE(dialogs->messageTexts(), QStringList{GetIniText(texts().stCut.arg("Пароль", "30", "31"))});

  dialogs->clear();
  // Set directly rather than typed. The save then refuses the unencodable character before the row
  // is touched, as the two NULL checks confirm.
  page->edLoginSh->setText(QString::fromUtf8("логин中"));
  c->butSaveShClick();
  QCOMPARE(dialogs->messageTexts(), QStringList{GetIniText(texts().stCharField.arg("Логин", "中"))});
  QCOMPARE(page->edLoginSh->text(), QString::fromUtf8("логин中"));
  QVERIFY(!stored("SHLOGIN").isValid());
  QVERIFY(!stored("SHPASSWORD").isValid());
}

// Builds the application object and runs each private slot as a test, with init and cleanup around
// it.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
