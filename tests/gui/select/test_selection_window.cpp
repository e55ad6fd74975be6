// The recipient selection in the main window: the filter button on the contacts page, and
// the scope boxes of the message page handing the chosen group and the filter in force to
// the preview.
#include "../contacts/ContactsFixture.h"

#include "common/LangConstants.h"
#include "data/DatabaseError.h"
#include "gui/base/Guarded.h"
#include "gui/base/Widgets.h"
#include "gui/contacts/ContactsPage.h"
#include "gui/message/MessageController.h"
#include "gui/message/MessagePage.h"
#include "gui/message/PreviewPage.h"
#include "gui/select/SelectionController.h"
#include "gui/select/TFFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

// Each test gets a fresh ContactsFixture with its main window, while the TestDatabase behind it is
// made once for the whole run.
class TestSelectionWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<TestDatabase> db;
  std::unique_ptr<ContactsFixture> f;

  // Group 1: Anna, Boris; group 5: Anna, Boris, Ivan (phones +71.., +75..).
  void groups() {
    f->execute("INSERT INTO LISTGROUPS (ID, NAME) VALUES (1, 'One')");
    f->execute("INSERT INTO LISTGROUPS (ID, NAME) VALUES (5, 'Five')");
    f->addContact(1, "Anna", "+711");
    f->addContact(1, "Boris", "+712");
    f->addContact(5, "Anna", "+751");
    f->addContact(5, "Boris", "+752");
    f->addContact(5, "Ivan", "+753");
    // The inserts above go straight to the database, so the window is reloaded to show them.
    f->reload();
  }
  RecipientSelection &selection() { return f->window->Selection; }
  MessagePage &message() { return *f->window->TS2; }
  MessageController &messages() { return *f->window->findChild<MessageController *>(); }
  // Builds (NAME = 'Anna') OR (NAME = 'Ivan') in the builder opened by the filter button.
  void applyAnnaOrIvan() {
    // The timer is queued before the click because tbFilter opens the builder as a modal dialog.
    // The dialog's own event loop then runs this lambda, with the builder as the active modal
    // widget.
    QTimer::singleShot(0, qApp, [] {
      auto *dialog = qobject_cast<TFFilter *>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      // The same NAME index is used for both condition rows.
      const int name = dialog->FieldNames().indexOf("NAME");
      dialog->ComboBox1->setCurrentIndex(name);
      // Index 0 of each second combo gives the = comparisons that the tests expect once the
      // builder closes.
      dialog->ComboBox6->setCurrentIndex(0);
      QTest::keyClicks(dialog->Edit1, "Anna");
      dialog->ComboBox2->setCurrentIndex(name);
      dialog->ComboBox7->setCurrentIndex(0);
      QTest::keyClicks(dialog->Edit2, "Ivan");
      // cbOr joins the two rows with OR instead of AND.
      dialog->cbOr->click();
      dialog->butApply->click();
    });
    // The click returns only after butApply has closed the builder.
    f->window->TS1->tbFilter->click();
  }
  // The preview's lines for the template [TEL], sorted.
  QStringList previewPhones() {
    // With the template [TEL], each preview line is one recipient's phone number.
    message().mmTemplate->setPlainText("[TEL]");
    f->window->lbContactsClick(f->window->lbPreview);
    PreviewPage *preview = f->window->TS3;
    // The preview fills asynchronously. If it never finishes, a marker line is returned so that
    // the comparison fails readably.
    if (!QTest::qWaitFor([this] { return !messages().previewFilling(); }))
      return {QStringLiteral("<still filling>")};
    QStringList lines = preview->mmPreviewAll->toPlainText().split('\n');
    lines.sort();
    // The window is switched back to the contacts page, so later steps start from there.
    f->window->lbContactsClick(f->window->lbContacts);
    return lines;
  }

private slots:
  void initTestCase() { db = std::make_unique<TestDatabase>(); }
  void init() { f = std::make_unique<ContactsFixture>(*db); }
  void cleanup() { f.reset(); }
  void cleanupTestCase() { db.reset(); }

  void theFilterButtonOpensTheBuilderAndItsArrowTheMenu() {
    groups();
    QToolButton *button = f->window->TS1->tbFilter;
    // In MenuButtonPopup mode the main part of the button opens the builder and the arrow opens
    // PMFilter.
    QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
    QCOMPARE(button->menu(), f->window->TS1->PMFilter);
    QVERIFY(f->window->findChild<SelectionController *>());

    f->selectGroup(5);
    applyAnnaOrIvan();
    QCOMPARE(selection().currentFilter(), "(NAME = 'Anna') OR (NAME = 'Ivan')");
    QCOMPARE(f->window->TS1->DBGridContacts->model()->rowCount(), 2);

    // The menu is built as it opens.
    QMenu *menu = f->window->TS1->PMFilter;
    // The menu has no items until it opens.
    QVERIFY(menu->actions().isEmpty());
    // popup emits aboutToShow, and the items are built then.
    menu->popup(button->mapToGlobal(button->rect().bottomLeft()));
    QStringList names;
    for (QAction *item : menu->actions())
      names << item->objectName();
    menu->hide();
    // FI_Break appears because the built filter is in force, and no saved filters precede the
    // fixed items.
    QCOMPARE(names, QStringList({"FI_Space", "FI_Birth", "FI_Break", "FI_Edit"}));
  }

  void theScopeBoxesHandTheGroupToThePreview_data() {
    QTest::addColumn<QString>("click"); // the box clicked to choose one group
    QTest::newRow("ticking cbGroup") << "cbGroup";
    QTest::newRow("unticking cbAll") << "cbAll";
  }
  void theScopeBoxesHandTheGroupToThePreview() {
    QFETCH(QString, click);
    groups();
    MessagePage &page = message();
    QVERIFY(page.cbAll->isChecked());
    QVERIFY(!page.cbGroup->isChecked());
    QVERIFY(!page.dblcListGroup->isEnabled());
    QCOMPARE(page.dblcListGroup->currentIndex(), -1);
    QCOMPARE(page.dblcListGroup->count(), 2);
    // In the starting state all groups are chosen and the group choice is empty and disabled.
    QVERIFY(selection().allTicked());

    // Group 5 is shown while the filter is built, so the all-groups preview also tests that no
    // group clause is attached.
    f->selectGroup(5);
    applyAnnaOrIvan();
    // All groups: the condition built while group 5 was shown reaches group 1 too.
    QCOMPARE(previewPhones(), QStringList({"+711", "+751", "+753"}));

    (click == "cbGroup" ? page.cbGroup : page.cbAll)->click();
    QVERIFY(page.cbGroup->isChecked());
    QVERIFY(!page.cbAll->isChecked());
    QVERIFY(page.dblcListGroup->isEnabled());
    // Switching to a single group takes the group the contacts page shows.
    QCOMPARE(page.dblcListGroup->currentText(), "Five");
    QVERIFY(selection().groupTicked());
    QCOMPARE(selection().groupId().toInt(), 5);
    // The group id is written into the query as a literal, and the filter is parenthesised after
    // it.
    QVERIFY(selection().recipientQuery("NAME").endsWith(
        " FROM CONTACTS WHERE IDGROUP = 5 AND ((NAME = 'Anna') OR (NAME = 'Ivan'))"));
    QCOMPARE(previewPhones(), QStringList({"+751", "+753"}));

    // Another group picked in the choice, whatever the contacts page shows.
    const int one = page.dblcListGroup->findText("One");
    page.dblcListGroup->setCurrentIndex(one);
    // setCurrentIndex does not emit activated, which Qt sends only on user interaction, so the
    // test emits it itself.
    emit page.dblcListGroup->activated(one);
    QCOMPARE(selection().groupId().toInt(), 1);
    // Group 1 holds only Anna among the filter's matches.
    QCOMPARE(previewPhones(), QStringList({"+711"}));

    // Back to all groups: the choice is cleared and disabled.
    (click == "cbGroup" ? page.cbGroup : page.cbAll)->click();
    QVERIFY(page.cbAll->isChecked());
    QVERIFY(!page.cbGroup->isChecked());
    // Returning to all groups clears the choice and the group id.
    QCOMPARE(page.dblcListGroup->currentIndex(), -1);
    QVERIFY(!page.dblcListGroup->isEnabled());
    QVERIFY(selection().allTicked());
    QVERIFY(!selection().groupId().isValid());
  }

  void aChosenGroupThatIsDeletedIsNoLongerChosen() {
    groups();
    // Group 9 has no contacts, so deleting it needs only the one confirmation.
    f->execute("INSERT INTO LISTGROUPS (ID, NAME) VALUES (9, 'Empty')");
    f->reload();
    f->selectGroup(9);
    message().cbGroup->click();
    QCOMPARE(selection().groupId().toInt(), 9);
    QCOMPARE(message().dblcListGroup->currentText(), "Empty");
    f->dialogs.confirmAnswers << true;
    // The groups list gets focus so that ActDelete acts on the group, not a contact.
    f->focusGroups();
    f->window->ActDelete->trigger();
    QCOMPARE(f->scalar("SELECT COUNT(*) FROM LISTGROUPS WHERE ID = 9").toInt(), 0);
    QCOMPARE(message().dblcListGroup->count(), 2);
    QCOMPARE(message().dblcListGroup->currentIndex(), -1);
    // cbGroup stays ticked, but no group is chosen any more.
    QVERIFY(message().cbGroup->isChecked());
    QVERIFY(!selection().groupId().isValid());
    // Without a group the preview is refused rather than sent anywhere else.
    message().mmTemplate->setPlainText("[TEL]");
    f->dialogs.shown.clear();
    // runGuarded sends what TS3Show throws to the fixture's dialogs.
    runGuarded(f->dialogs, [this] { messages().TS3Show(); });
    QVERIFY(QTest::qWaitFor([this] { return !messages().previewFilling(); }));
    // The refusal is exactly one error dialog.
    QCOMPARE(f->dialogs.shown.size(), 1);
    QCOMPARE(f->dialogs.shown.first().icon, Dialogs::Icon::Error);
  }
};

QTEST_MAIN(TestSelectionWindow)
#include "test_selection_window.moc"
