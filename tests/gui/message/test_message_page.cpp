// The message and preview pages over a real database: field and template menus, the template
// dialogs, the sample, the full preview and the count, over the recipient selection.
#include "common/Cp1251.h"
#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"
#include "compose/FieldPlaceholders.h"
#include "compose/FormText.h"
#include "compose/Translit.h"
#include "data/DatabaseError.h"
#include "data/Query.h"
#include "data/TDModule.h"
#include "data/Transaction.h"
#include "dispatch/DispatchWindow.h"
#include "gsm/LongTextMode.h"
#include "gui/base/FieldNotices.h"
#include "gui/base/Guarded.h"
#include "gui/base/RowDialogs.h"
#include "gui/base/TFParentAdd.h"
#include "gui/message/MessageController.h"
#include "gui/message/MessagePage.h"
#include "gui/message/PreviewPage.h"
#include "gui/message/TFAddTemplate.h"
#include "gui/message/TFListTemplate.h"
#include "gui/message/TemplateEditorStatus.h"
#include "numbers/OptOutList.h"
#include "select/RecipientSelection.h"
#include "support/AppFolder.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <functional>
#include <memory>

namespace {
// Answers the next modal dialog once it is open: fills in the name and presses OK or Cancel.
void answerTemplateDialog(const QString &name, bool ok, QString *caption = nullptr) {
  // The lambda runs only once the event loop turns, which happens inside the modal dialog's own
  // loop, so this must be called before the call that opens the dialog, such as N4Click or
  // butTplRenameClick.
  QTimer::singleShot(0, [=] {
    auto *dialog = qobject_cast<TFAddTemplate *>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    // The title is read before the click below, since OK or Cancel closes the dialog.
    if (caption)
      *caption = dialog->windowTitle();
    dialog->DBEdit1->setText(name);
    (ok ? dialog->butOK : dialog->butCancel)->click();
  });
}
} // namespace

// QTest data columns and QFETCH need a registered metatype, which this gives LongTextMode for
// countShowsTotalParts_data.
Q_DECLARE_METATYPE(LongTextMode)

class TestMessagePage : public QObject {
  Q_OBJECT
  std::unique_ptr<AppFolder> folder;
  std::unique_ptr<TestDatabase> database;
  std::unique_ptr<TDModule> dm;
  std::unique_ptr<RowDialogs> rows;
  std::unique_ptr<RecipientSelection> selection;
  std::unique_ptr<ScriptedDialogs> dialogs;
  std::unique_ptr<CurrentLanguage> language;
  std::unique_ptr<MessagePage> page;
  std::unique_ptr<PreviewPage> preview;
  // The controller is built over the page, the preview, the data module, the row dialogs, the
  // selection, the dialogs and the language, so each of those must outlive it.
  std::unique_ptr<MessageController> c;

  // Each statement runs in a transaction of its own, committed when tr leaves scope, so the page's
  // datasets see the rows only after a refresh or reopen.
  void exec(const QString &sql) {
    Transaction tr(dm->KyvBase, Transaction::Ending::Commit);
    Query(tr, sql).execute();
  }
  // The first column of the first row, or an invalid QVariant when the query finds no row; the
  // saving tests check that invalid value to prove a row is absent.
  QVariant one(const QString &sql) {
    Transaction tr(dm->KyvBase, Transaction::Ending::Commit);
    Query q(tr, sql);
    q.open();
    return q.fetch() ? q.value(0) : QVariant();
  }
  const LangConstants &texts() const { return language->set()->texts; }
  // The object names of the actions, in the order the menu holds them, separators included.
  QStringList menuNames(QMenu *menu) {
    QStringList names;
    for (QAction *a : menu->actions())
      names.append(a->objectName());
    return names;
  }

private slots:
  void init();
  void cleanup();

  void fieldMenuIsBuiltFromDescriptors();
  void fieldItemInsertsOnlyWhileEditorHasFocus_data();
  void fieldItemInsertsOnlyWhileEditorHasFocus();
  void templateMenuIsRebuiltAndEndsWithFixedItems();
  void savingStoresFirst2000CharactersAndLoadsBack();
  void savingRefusesTextOutsideCp1251();
  void savingWithoutNameSaysTheNameIsRequired();
  void renamingFromListReplacesNameAndText();
  void deletingFromListAsksFirst();
  void previewListsFilteredRecipientsWhileCountCoversScope();
  void previewAndCountLeaveOutTheOptedOut();
  void previewKeepsContentOnEmptyTemplateOrError();
  void heldPreviewEndsWithEscape();
  void sampleIsFirstContactWhateverScope();
  void countShowsTotalParts_data();
  void countShowsTotalParts();
  void previewFollowsTheChosenGroup();
  void editorCountFlagsUnencodableText();
};

// Every test gets a new folder, database and controller, so each starts with the same two groups,
// three contacts and no templates.
void TestMessagePage::init() {
  folder = std::make_unique<AppFolder>();
  folder->copyShippedFiles();
  // The Russian texts, and no transliteration until a test gives a table.
  auto russian = std::make_shared<LanguageSet>(*LanguageSet::load("Russian"));
  russian->translit.clear();
  language = std::make_unique<CurrentLanguage>(russian);
  database = std::make_unique<TestDatabase>();
  dm = std::make_unique<TDModule>();
  dm->openAt(database->path());
  dialogs = std::make_unique<ScriptedDialogs>();
  rows = std::make_unique<RowDialogs>(*dm, *dialogs, *language);
  // Group 1 holds Иван (+7901); group 5 holds Анна (+7902) and Борис (+7903). These three contacts
  // are the "3" of the count tests and the divisor in total / 3.
  exec("INSERT INTO LISTGROUPS (ID, NAME) VALUES (1, 'Семья')");
  exec("INSERT INTO LISTGROUPS (ID, NAME) VALUES (5, 'Работа')");
  exec("INSERT INTO CONTACTS (ID, IDGROUP, PHONE, NAME) VALUES (1, 1, '+7901', 'Иван')");
  exec("INSERT INTO CONTACTS (ID, IDGROUP, PHONE, NAME) VALUES (2, 5, '+7902', 'Анна')");
  exec("INSERT INTO CONTACTS (ID, IDGROUP, PHONE, NAME) VALUES (3, 5, '+7903', 'Борис')");
  // Reopened so the groups dataset holds the two groups just inserted.
  dm->IBGroups.close();
  dm->IBGroups.open();
  page = std::make_unique<MessagePage>();
  preview = std::make_unique<PreviewPage>();
  selection = std::make_unique<RecipientSelection>();
  c = std::make_unique<MessageController>(page.get(), preview.get(), dm.get(), rows.get(), *selection,
                                          *dialogs, *language);
  // The field menu is built here once, before any test reads PMFields.
  c->buildFieldMenu();
}

void TestMessagePage::cleanup() {
  // The controller goes first because it holds pointers to the page, the preview and the data
  // module; the language goes last because the row dialogs and the controller were handed it.
  c.reset();
  page.reset();
  preview.reset();
  dialogs.reset();
  rows.reset();
  dm.reset();
  database.reset();
  folder.reset();
  language.reset();
}

void TestMessagePage::fieldMenuIsBuiltFromDescriptors() {
  // One item for each of the seven placeholders, named "MI_" plus the field's key, in descriptor
  // order.
  QCOMPARE(menuNames(page->PMFields), (QStringList{"MI_fPhone", "MI_fName", "MI_fBirthDate", "MI_fField1",
                                                   "MI_fField2", "MI_fField3", "MI_fField4"}));
  QAction *name = page->PMFields->actions()[1];
  QCOMPARE(name->text(), langText("Russian", "Fields", "fName"));
  QVERIFY(!name->text().isEmpty());
  // The name item is second in the menu and carries tag 2.
  QCOMPARE(name->property("tag").toInt(), 2);
  QCOMPARE(language->set()->placeholders.size(), 7);
}

void TestMessagePage::fieldItemInsertsOnlyWhileEditorHasFocus_data() {
  QTest::addColumn<bool>("focused");
  QTest::addColumn<QString>("expected");
  // Positions 3 to 6 of "Hi you!" select "you", so the name item's placeholder replaces it: "Hi
  // [NAM]!".
  QTest::newRow("editor focused: selection replaced") << true << "Hi [NAM]!";
  QTest::newRow("focus elsewhere: nothing changes") << false << "Hi you!";
}

void TestMessagePage::fieldItemInsertsOnlyWhileEditorHasFocus() {
  QFETCH(bool, focused);
  QFETCH(QString, expected);
  // The page must be shown and active, or no widget can really take the focus.
  page->show();
  QVERIFY(QTest::qWaitForWindowActive(page.get()));
  page->mmTemplate->setPlainText("Hi you!");
  QTextCursor cursor = page->mmTemplate->textCursor();
  cursor.setPosition(3);
  cursor.setPosition(6, QTextCursor::KeepAnchor);
  page->mmTemplate->setTextCursor(cursor);
  (focused ? static_cast<QWidget *>(page->mmTemplate) : page->butCount)->setFocus();
  // Focus changes arrive through events, so the check is retried until they are handled.
  QTRY_COMPARE(page->mmTemplate->hasFocus(), focused);
  // The second action, the name field, as a click on the menu would send it.
  c->DymanicClick(page->PMFields->actions()[1]);
  QCOMPARE(page->mmTemplate->toPlainText(), expected);
}

void TestMessagePage::templateMenuIsRebuiltAndEndsWithFixedItems() {
  // With no templates stored, the rebuilt menu holds only its three fixed items.
  c->PMTemplatePopup();
  QCOMPARE(menuNames(page->PMTemplate), (QStringList{"MI_Space", "MI_Save", "MI_Edit"}));
  QVERIFY(page->PMTemplate->actions()[0]->isSeparator());
  QCOMPARE(page->PMTemplate->actions()[1]->text(), langText("Russian", "TMenuItem", "pmSave"));
  QCOMPARE(page->PMTemplate->actions()[2]->text(), langText("Russian", "TMenuItem", "pmEdit"));

  exec("INSERT INTO TEMPLATE (ID, NAME, FTEXT) VALUES (3, 'Первый', 'один')");
  exec("INSERT INTO TEMPLATE (ID, NAME, FTEXT) VALUES (7, 'Второй', 'два')");
  // The refresh lets the dataset see the rows that exec committed.
  dm->IBTemplate.refresh();
  c->PMTemplatePopup();
  const QStringList names = menuNames(page->PMTemplate);
  QCOMPARE(names.size(), 5);
  QCOMPARE(names.mid(2), (QStringList{"MI_Space", "MI_Save", "MI_Edit"}));
  // The two template items come before the fixed ones, named "MI_" plus their ID; their order
  // between themselves is not checked, so they are compared as a set.
  QCOMPARE(QSet<QString>(names.begin(), names.begin() + 2), (QSet<QString>{"MI_3", "MI_7"}));
  QAction *second = page->PMTemplate->findChild<QAction *>("MI_7");
  QCOMPARE(second->text(), QString("Второй"));
  // Choosing a template puts its stored text in the editor.
  c->TemplateClick(second);
  QCOMPARE(page->mmTemplate->toPlainText(), QString("два"));
}

void TestMessagePage::savingStoresFirst2000CharactersAndLoadsBack() {
  QString text;
  // 2100 characters cycling through the 32 letters from 'а', all in cp1251, so the save is not
  // refused as in the next test.
  for (int i = 0; i < 2100; ++i)
    text.append(QChar(u'а' + i % 32));
  page->mmTemplate->setPlainText(text);
  QString caption;
  // Queued before N4Click, whose dialog then receives the name and OK.
  answerTemplateDialog("Длинный", true, &caption);
  c->N4Click();
  // A new row's dialog is titled with the form's caption and stNew in brackets.
  QCOMPARE(caption, langText("Russian", "TForm", "FAddTemplate") + " [" + texts().stNew + "]");
  // Browse means the new row was posted and the dataset left no edit open.
  QCOMPARE(dm->IBTemplate.state(), DataSet::State::Browse);
  const int id = one("SELECT ID FROM TEMPLATE WHERE NAME = 'Длинный'").toInt();
  QVERIFY(id > 0);
  QCOMPARE(one("SELECT FTEXT FROM TEMPLATE WHERE ID = " + QString::number(id)).toString(), text.left(2000));
  // Stored cut, and said so: the editor by its label, the length kept, the length written.
  const QString editor = field_notices::plainCaption(langText("Russian", "TLabel", "lbTempl"));
  QVERIFY(!editor.isEmpty());
  // stCut is filled with the editor's plain caption, the kept length and the typed length: here
  // "2000" and "2100".
  QCOMPARE(dialogs->messageTexts(), QStringList{GetIniText(texts().stCut.arg(editor, "2000", "2100"))});

  // The editor is cleared and the template chosen from the rebuilt menu, so the check below reads
  // the stored text back.
  page->mmTemplate->clear();
  c->PMTemplatePopup();
  c->TemplateClick(page->PMTemplate->findChild<QAction *>("MI_" + QString::number(id)));
  QCOMPARE(page->mmTemplate->toPlainText(), text.left(2000));

  // Cancel discards the new row.
  answerTemplateDialog("Отменённый", false);
  c->N4Click();
  // Cancel leaves no row of that name, so one() finds nothing.
  QVERIFY(!one("SELECT ID FROM TEMPLATE WHERE NAME = 'Отменённый'").isValid());
}

void TestMessagePage::savingRefusesTextOutsideCp1251() {
  page->mmTemplate->setPlainText("Привет ☺");
  // ☺ is outside cp1251; no dialog answer is queued, so the refusal must come from N4Click itself.
  QVERIFY_THROWS_EXCEPTION(TemplateTextError, c->N4Click());
  QCOMPARE(dm->IBTemplate.state(), DataSet::State::Browse);
  QCOMPARE(one("SELECT COUNT(*) FROM TEMPLATE").toInt(), 0);
}

// A template without a name: the name field is required, said in the interface language;
// the dialog stays open until the operator names it or cancels.
void TestMessagePage::savingWithoutNameSaysTheNameIsRequired() {
  page->mmTemplate->setPlainText("Привет");
  bool stayedOpen = false;
  // Everything is captured by reference, so stayedOpen is seen by the test after N4Click returns.
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<TFAddTemplate *>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    dialog->DBEdit1->clear();
    dialog->butOK->click();
    // Read straight after OK with an empty name, before Cancel closes the dialog.
    stayedOpen = dialog->isVisible();
    dialog->butCancel->click();
  });
  c->N4Click();
  QVERIFY(stayedOpen);
  // The name field's label, without its decoration, is what stRequired names.
  const QString name = field_notices::plainCaption(langText("Russian", "TLabel", "Label1"));
  QCOMPARE(dialogs->messageTexts(), QStringList{GetIniText(texts().stRequired.arg(name))});
  QCOMPARE(one("SELECT COUNT(*) FROM TEMPLATE").toInt(), 0);
}

void TestMessagePage::renamingFromListReplacesNameAndText() {
  exec("INSERT INTO TEMPLATE (ID, NAME, FTEXT) VALUES (4, 'Старое', 'старый текст')");
  dm->IBTemplate.refresh();
  page->mmTemplate->setPlainText("новый текст [NAM]");
  TFListTemplate list("FListTemplate", &dm->IBTemplate, *dialogs, language->set());
  // The grid's second column has a heading taken from the language set.
  QCOMPARE(list.DBTemplGrid->model()->headerData(1, Qt::Horizontal).toString().isEmpty(), false);
  // Row 4 is made current; the rename acts on the current row.
  dm->IBTemplate.locate("ID", 4);
  QString caption;
  answerTemplateDialog("Новое", true, &caption);
  list.butTplRenameClick();
  // An edited row's dialog title ends with stEdit in brackets, against stNew for a new one.
  QVERIFY(caption.endsWith(" [" + texts().stEdit + "]"));
  QCOMPARE(one("SELECT NAME FROM TEMPLATE WHERE ID = 4").toString(), QString("Новое"));
  // The stored text is replaced by the editor's text, the placeholder kept as typed.
  QCOMPARE(one("SELECT FTEXT FROM TEMPLATE WHERE ID = 4").toString(), QString("новый текст [NAM]"));
}

void TestMessagePage::deletingFromListAsksFirst() {
  exec("INSERT INTO TEMPLATE (ID, NAME, FTEXT) VALUES (4, 'Шаблон', 'текст')");
  dm->IBTemplate.refresh();
  TFListTemplate list("FListTemplate", &dm->IBTemplate, *dialogs, language->set());
  dm->IBTemplate.locate("ID", 4);
  // The first confirmation is refused.
  dialogs->confirmAnswers.enqueue(false);
  try {
    // A refused deletion ends in SilentAbort, caught here so the test can go on.
    list.butTplDelClick();
  } catch (const SilentAbort &) {
  }
  QCOMPARE(dm->IBTemplate.rowCount(), 1);
  // The question shown is stDelTemplate under the title stDel.
  QCOMPARE(dialogs->shown.last().text, texts().stDelTemplate);
  QCOMPARE(dialogs->shown.last().title, texts().stDel);
  dialogs->confirmAnswers.enqueue(true);
  list.butTplDelClick();
  QCOMPARE(dm->IBTemplate.rowCount(), 0);
}

void TestMessagePage::previewListsFilteredRecipientsWhileCountCoversScope() {
  page->mmTemplate->setPlainText("[NAM]");
  // The filter keeps Иван of group 1 and Борис of group 5.
  selection->setCurrentFilter("NAME = 'Иван' OR NAME = 'Борис'");
  // The preview fills off the window thread; previewFilling stays true until it has ended.
  c->TS3Show();
  QTRY_VERIFY(!c->previewFilling());
  QStringList lines = preview->mmPreviewAll->toPlainText().split('\n');
  // Sorted because the preview's line order is not what is checked.
  lines.sort();
  QCOMPARE(lines, (QStringList{"Борис", "Иван"}));
  c->butCountClick();
  // The count ignores the filter and covers all three contacts, one SMS each for a single short
  // name.
  QCOMPARE(dialogs->shown.last().text, texts().stCountSMS + " 3");
  QCOMPARE(dialogs->shown.last().title, QString("Brisklane"));
}

// A number on the opt-out list, written another way, gets no line and no part.
void TestMessagePage::previewAndCountLeaveOutTheOptedOut() {
  // "7 902" is Анна's +7902 written another way, so her line and her SMS both go.
  OptOutList::add(dm->KyvBase, {"7 902"}, QDateTime::currentDateTime());
  page->mmTemplate->setPlainText("[NAM]");
  c->TS3Show();
  QTRY_VERIFY(!c->previewFilling());
  QStringList lines = preview->mmPreviewAll->toPlainText().split('\n');
  lines.sort();
  QCOMPARE(lines, (QStringList{"Борис", "Иван"}));
  c->butCountClick();
  QCOMPARE(dialogs->shown.last().text, texts().stCountSMS + " 2");
}

void TestMessagePage::previewKeepsContentOnEmptyTemplateOrError() {
  preview->mmPreviewAll->setPlainText("before");
  // With an empty template nothing is shown and the old text stays.
  c->TS3Show(); // empty template
  QCOMPARE(preview->mmPreviewAll->toPlainText(), QString("before"));
  page->mmTemplate->setPlainText("x");
  // An unknown column makes the recipient query fail in the database.
  selection->setCurrentFilter("NOSUCHCOLUMN = 1");
  // As the page's showing runs it: guarded, the error in the general error report, whether
  // it comes before the work leaves the window thread or from the work.
  const auto showRefused = [this] {
    dialogs->shown.clear();
    // runGuarded reports any exception as one error message, as the page does.
    runGuarded(*dialogs, [this] { c->TS3Show(); });
    QVERIFY(QTest::qWaitFor([this] { return !c->previewFilling(); }));
    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(dialogs->shown.first().icon, Dialogs::Icon::Error);
  };
  showRefused();
  QCOMPARE(preview->mmPreviewAll->toPlainText(), QString("before"));
  // Group scope without a group: refused by the database, outputs unchanged.
  selection->cbGroupClick(true, QVariant());
  showRefused();
  // Unguarded, the count lets the database error through to the caller.
  QVERIFY_THROWS_EXCEPTION(DatabaseError, c->butCountClick());
  QCOMPARE(preview->mmPreviewAll->toPlainText(), QString("before"));
}

void TestMessagePage::heldPreviewEndsWithEscape() {
  // Every row costs the engine a long loop, so the preview's query holds for long.
  {
    // SLOW_ROW counts up to N and returns 1, so the filter keeps every row but costs the engine a
    // loop per row.
    Transaction ddl(dm->KyvBase, Transaction::Ending::Commit);
    Query(ddl, "CREATE FUNCTION SLOW_ROW(N INTEGER) RETURNS INTEGER AS DECLARE I INTEGER = 0; "
               "BEGIN WHILE (I < N) DO I = I + 1; RETURN 1; END")
        .execute();
  }
  {
    Transaction rows(dm->KyvBase, Transaction::Ending::Commit);
    // 20000 contacts in group 5, their IDs pushed past the three fixed ones.
    Query(rows, "EXECUTE BLOCK AS DECLARE K INTEGER = 0; BEGIN WHILE (K < 20000) DO BEGIN "
                "INSERT INTO CONTACTS (ID, IDGROUP, NAME, PHONE) VALUES (GEN_ID(GEN_CONTACTS_ID, 1) + "
                "100000, 5, 'x', '1'); "
                "K = K + 1; END END")
        .execute();
  }
  preview->mmPreviewAll->setPlainText("before");
  page->mmTemplate->setPlainText("[NAM]");
  selection->setCurrentFilter("SLOW_ROW(2000) = 1");
  QTimer ticker;
  int ticks = 0;
  connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  // The ticker shows whether the window thread keeps running its event loop while the query is
  // held.
  ticker.start(10);
  c->TS3Show();
  const int before = ticks;
  // Ten ticks after the preview started prove the window thread was not blocked.
  QTRY_VERIFY(ticks >= before + 10);
  QVERIFY(c->previewFilling());
  // The wait cursor is set once for the whole fill.
  QCOMPARE(dialogs->waitCursorDepth, 1);
  // Escape on the editor cancels the fill.
  QTest::keyClick(page->mmTemplate, Qt::Key_Escape);
  QVERIFY(QTest::qWaitFor([this] { return !c->previewFilling(); }, 60000));
  // A cancelled fill leaves the old preview, says nothing and restores the cursor.
  QCOMPARE(preview->mmPreviewAll->toPlainText(), QString("before"));
  QVERIFY(dialogs->shown.isEmpty());
  QCOMPARE(dialogs->waitCursorDepth, 0);
}

void TestMessagePage::sampleIsFirstContactWhateverScope() {
  page->mmTemplate->setPlainText("Дорогой [NAM]");
  // Group 5 and the filter ID = 3 narrow the recipients to Борис alone.
  selection->cbGroupClick(true, 5);
  selection->setCurrentFilter("ID = 3");
  c->butPrRefClick();
  // The expected sample is the first contact of the whole table, made the same way with no WHERE
  // and no transliteration.
  const QString first =
      FormText(dm->KyvBase, "Дорогой [NAM]",
               "SELECT FIRST 1 " + GetListFields(dm->KyvBase) + " FROM CONTACTS", language->set(), false)
          .first()
          .Text;
  QCOMPARE(page->mmPreview->toPlainText(), first);
  // Ticking transliteration rewrites the sample; clearing it makes it again from the template.
  auto withTable = std::make_shared<LanguageSet>(*language->set());
  // The table is read from cp1251 bytes, one from-to pair per line.
  withTable->translit.parse(
      cp1251::encode(QString("Д-D\nо-o\nр-r\nг-g\nй-i\nИ-I\nв-v\nа-a\nн-n\nА-A\nБ-B\nи-i\nс-s")));
  // Replacing the set lets the page read the new table.
  language->replace(withTable);
  page->cbTranslit->click();
  QVERIFY(!page->mmPreview->toPlainText().contains(u'Д'));
  QVERIFY(page->mmPreview->toPlainText().startsWith("Dorogoi "));
  // Unticking rebuilds the sample from the template, giving back the untransliterated text.
  page->cbTranslit->click();
  QCOMPARE(page->mmPreview->toPlainText(), first);
}

void TestMessagePage::countShowsTotalParts_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("translit");
  QTest::addColumn<int>("channel");
  QTest::addColumn<LongTextMode>("mode"); // the modem's long-text setting
  QTest::addColumn<int>("total");
  const QString z = QStringLiteral("z");
  const QString zh = QStringLiteral(u"ж");
  const LongTextMode numbered = LongTextMode::Numbered;
  const LongTextMode joined = LongTextMode::Joined;
  // Each total is the parts of one message times the three contacts.
  const int modem = dispatch_channel::Modem, gateway = dispatch_channel::Gateway,
            smpp = dispatch_channel::Smpp;
  // three contacts in all groups; the modem's numbered parts hold 135 septets or 59 characters
  QTest::newRow("64 Cyrillic") << zh.repeated(64) << false << modem << numbered << 3;
  QTest::newRow("65 Cyrillic") << zh.repeated(65) << false << modem << numbered << 6;
  // 128 Cyrillic characters need three numbered parts: 3 × 3 = 9.
  QTest::newRow("128 Cyrillic: three numbered parts") << zh.repeated(128) << false << modem << numbered << 9;
  QTest::newRow("140 transliterated") << z.repeated(140) << true << modem << numbered << 3;
  QTest::newRow("141 transliterated") << z.repeated(141) << true << modem << numbered << 6;
  QTest::newRow("141 Latin untransliterated: septets too")
      << z.repeated(141) << false << modem << numbered << 6;
  // The modem sends a Latin text in the GSM alphabet, where "[" takes two septets.
  QTest::newRow("140 transliterated with a bracket: 141 septets")
      << z.repeated(139) + "[" << true << modem << numbered << 6;
  QTest::newRow("139 transliterated with a bracket: 140 septets")
      << z.repeated(138) + "[" << true << modem << numbered << 3;
  QTest::newRow("140 transliterated with a tab: sent as a blank")
      << z.repeated(139) + "\t" << true << modem << numbered << 3;
  // A Cyrillic text is counted in characters, so the bracket counts once: 64 characters, one part.
  QTest::newRow("64 Cyrillic with a bracket: characters")
      << zh.repeated(63) + "[" << false << modem << numbered << 3;
  QTest::newRow("joined: 160 Latin") << z.repeated(160) << false << modem << joined << 3;
  QTest::newRow("joined: 161 Latin") << z.repeated(161) << false << modem << joined << 6;
  // 305 characters, the bracket counting two septets: three joined parts, 9.
  QTest::newRow("joined: bracket across 153")
      << z.repeated(152) + "[" + z.repeated(152) << false << modem << joined << 9;
  QTest::newRow("joined: 70 Cyrillic") << zh.repeated(70) << false << modem << joined << 3;
  QTest::newRow("joined: 71 Cyrillic") << zh.repeated(71) << false << modem << joined << 6;
  // The gateway and the SMPP centre join a long text whatever the modem's setting.
  QTest::newRow("gateway: 65 Cyrillic") << zh.repeated(65) << false << gateway << numbered << 3;
  QTest::newRow("gateway: 70 Cyrillic") << zh.repeated(70) << false << gateway << numbered << 3;
  QTest::newRow("gateway: 71 Cyrillic") << zh.repeated(71) << false << gateway << numbered << 6;
  QTest::newRow("gateway: 141 transliterated") << z.repeated(141) << true << gateway << numbered << 3;
  QTest::newRow("gateway: 160 Latin") << z.repeated(160) << false << gateway << numbered << 3;
  QTest::newRow("gateway: 161 Latin") << z.repeated(161) << false << gateway << numbered << 6;
  QTest::newRow("gateway: bracket across 153")
      << z.repeated(152) + "[" + z.repeated(152) << false << gateway << numbered << 9;
  QTest::newRow("gateway, modem joined: 161 Latin") << z.repeated(161) << false << gateway << joined << 6;
  QTest::newRow("SMPP: 65 Cyrillic") << zh.repeated(65) << false << smpp << numbered << 3;
  QTest::newRow("SMPP: 134 Cyrillic") << zh.repeated(134) << false << smpp << numbered << 6;
  QTest::newRow("SMPP: 135 Cyrillic") << zh.repeated(135) << false << smpp << numbered << 9;
  QTest::newRow("SMPP: 306 Latin") << z.repeated(306) << false << smpp << numbered << 6;
  QTest::newRow("SMPP: 307 Latin") << z.repeated(307) << false << smpp << numbered << 9;
}

void TestMessagePage::countShowsTotalParts() {
  QFETCH(QString, text);
  QFETCH(bool, translit);
  QFETCH(int, channel);
  QFETCH(LongTextMode, mode);
  QFETCH(int, total);
  // The long-text mode, the text and the transliteration are set before the channel, whose change
  // then updates the editor's count.
  c->setLongTextMode(mode);
  page->mmTemplate->setPlainText(text);
  page->cbTranslit->setChecked(translit);
  // The editor's count follows a change of channel at once.
  c->setChannel(channel);
  c->butCountClick();
  QCOMPARE(dialogs->shown.last().text, texts().stCountSMS + " " + QString::number(total));
  // The editor's count beside the template agrees, for the one message of the template.
  auto *count = page->findChild<QLabel *>("lbCount");
  QVERIFY(count);
  // The label shows the typed length and one recipient's share of the parts; for 65 Cyrillic on
  // the modem, numbered, "65 / 2 SMS".
  QCOMPARE(count->text(), QStringLiteral("%1 / %2 SMS").arg(text.size()).arg(total / 3));
  // The preview counts its recipients' SMS the same way.
  c->TS3Show();
  QTRY_VERIFY(!c->previewFilling());
  QCOMPARE(preview->lbPreviewCount->text(), QStringLiteral(u"Получателей: 3, SMS: %1").arg(total));
}

void TestMessagePage::previewFollowsTheChosenGroup() {
  selection->cbGroupClick(true, 5);
  selection->setCurrentFilter("NAME = 'Анна'");
  // The group and the filter are joined with AND, the filter in parentheses.
  QVERIFY(c->recipientQueryText().endsWith(" FROM CONTACTS WHERE IDGROUP = 5 AND (NAME = 'Анна')"));
  page->mmTemplate->setPlainText("[TEL]");
  c->TS3Show();
  QTRY_VERIFY(!c->previewFilling());
  // [TEL] becomes the phone, and only Анна is in group 5 with that name.
  QCOMPARE(preview->mmPreviewAll->toPlainText(), QString("+7902"));
}

void TestMessagePage::editorCountFlagsUnencodableText() {
  auto *count = page->findChild<QLabel *>("lbCount");
  QVERIFY(count);
  // Numbered parts of the modem: 64 characters to a message.
  c->setChannel(dispatch_channel::Modem);
  page->mmTemplate->setPlainText(QString(65, u'ж'));
  QCOMPARE(count->text(), QString("65 / 2 SMS"));
  QCOMPARE(count->property("unencodable").toInt(), 0);
  // ☺ is one UTF-16 unit at position 3; the emoji is a surrogate pair at 5 and 6; neither is
  // encodable, so the count is 2.
  page->mmTemplate->setPlainText("ok ☺ \U0001F600");
  QCOMPARE(count->property("unencodable").toInt(), 2);
  // Each such character is marked red, the surrogate pair as one.
  QList<std::pair<int, int>> marked;
  // The red background ranges of the first block's layout are the marks.
  for (const QTextLayout::FormatRange &r : page->mmTemplate->document()->firstBlock().layout()->formats())
    if (r.format.background().color() == Qt::red)
      marked.append({r.start, r.length});
  QCOMPARE(marked, (QList<std::pair<int, int>>{{3, 1}, {5, 2}}));

  // Typing on keeps the figures of every line: only the lines typed into are looked at again.
  page->mmTemplate->setPlainText(QString(64, u'ж') + "\n" + QString(10, u'ж') + "中");
  QCOMPARE(count->text(), QString("76 / 2 SMS"));
  QCOMPARE(count->property("unencodable").toInt(), 1);
  QTextCursor end(page->mmTemplate->document());
  end.movePosition(QTextCursor::End);
  // Deleting 中 drops the length to 75 and the unencodable count to 0.
  end.deletePreviousChar();
  QCOMPARE(count->text(), QString("75 / 2 SMS"));
  QCOMPARE(count->property("unencodable").toInt(), 0);
  end.movePosition(QTextCursor::Start);
  end.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  // The first line emptied leaves the newline and ten ж: 11 characters, one SMS.
  end.removeSelectedText(); // the first line emptied
  QCOMPARE(count->text(), QString("11 / 1 SMS"));
  // Five characters more: 16.
  end.insertText("a\nb\nc");
  QCOMPARE(count->text(), QString("16 / 1 SMS"));
  // The figures kept line by line match a count made afresh over the whole text without
  // transliteration.
  QCOMPARE(count->text(), TemplateEditorStatus::countText(page->mmTemplate->toPlainText(), nullptr));
  page->cbTranslit->setChecked(true);
  // With transliteration ticked, the label is counted with the language's table.
  QCOMPARE(count->text(),
           TemplateEditorStatus::countText(page->mmTemplate->toPlainText(), &language->set()->translit));
}

QTEST_MAIN(TestMessagePage)
#include "test_message_page.moc"
