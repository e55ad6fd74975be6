// The filter button's menu over a real database: its items as saved filters and the list's
// state give them, choosing a saved filter, removing the filter, the birthday selection,
// the list of saved filters, and failures reaching the operator through the general error
// report, as the program runs them.
#include "SelectionFixture.h"

#include "gui/base/DBEdit.h"
#include "gui/base/ErrorReport.h"
#include "gui/select/TFAddFilter.h"
#include "gui/select/TFListFilter.h"
#include "select/BirthdaySelection.h"

#include <QPushButton>
#include <QTableView>

namespace {

// Chooses a menu item as a click does: delivered as an event, so what it throws reaches the
// general error report.
void choose(QAction *item) {
  // On a null item QVERIFY records the failure and returns from this helper only, so the calling
  // test goes on and its later checks fail as well.
  QVERIFY(item);
  QMetaObject::invokeMethod(item, &QAction::trigger, Qt::QueuedConnection);
  // processEvents runs the queued trigger before choose returns, so the caller's next checks
  // already see what the chosen item did.
  QCoreApplication::processEvents();
}

} // namespace

// Each test gets a fresh SelectionFixture, while the TestDatabase behind it is made once for the
// whole run and shared by all tests.
class TestFilterMenu : public QObject {
  Q_OBJECT

  std::unique_ptr<TestDatabase> db;
  // init rebuilds this before every test and cleanup drops it. The failing-birthday test drops it
  // early and works on a fixture and database of its own.
  std::unique_ptr<SelectionFixture> f;

  // Group 1: Anna, Boris, Ivan; group 2: Anna.
  void contacts(SelectionFixture &s) {
    s.addGroup(1, "One");
    s.addGroup(2, "Two");
    for (const char *name : {"Anna", "Boris", "Ivan"})
      s.addContact(1, name);
    // Anna is in both groups, so a NAME condition matches rows outside group 1 as well as inside
    // it.
    s.addContact(2, "Anna");
  }
  // Group 1's names as listed with no filter. The tests expect this list back after a filter is
  // removed or fails.
  const QStringList wholeGroup{"Anna", "Boris", "Ivan"};
  // The items that follow the saved filters when no filter is in force: a separator, the birthday
  // selection and the list editor.
  const QStringList fixedItems{"FI_Space", "FI_Birth", "FI_Edit"};
  // FI_Break sits between the birthday item and the editor, and only while a filter is in force.
  const QStringList fixedWithBreak{"FI_Space", "FI_Birth", "FI_Break", "FI_Edit"};

private slots:
  void initTestCase() { db = std::make_unique<TestDatabase>(); }
  void init() { f = std::make_unique<SelectionFixture>(*db); }
  void cleanup() { f.reset(); }
  // db is dropped only after cleanup has reset f, because the fixture is built on a reference to
  // it.
  void cleanupTestCase() { db.reset(); }

  void theMenu_data() {
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("inForce"); // "", "built", "saved", "birthday" or "removed"
    QTest::addColumn<bool>("offersBreak");
    // Each row gives whether filters 7 and 3 are stored, what is put in force, and whether the
    // break item should appear.
    QTest::newRow("none saved, no filter") << false << "" << false;
    QTest::newRow("none saved, a built filter") << false << "built" << true;
    QTest::newRow("none saved, the birthday selection") << false << "birthday" << true;
    QTest::newRow("7 and 3 saved, no filter") << true << "" << false;
    QTest::newRow("7 and 3 saved, 3 chosen") << true << "saved" << true;
    // Filter 3 is chosen and then removed, so nothing is checked and no break is offered, although
    // saved filters exist.
    QTest::newRow("7 and 3 saved, the filter removed") << true << "removed" << false;
  }
  void theMenu() {
    QFETCH(bool, saved);
    QFETCH(QString, inForce);
    QFETCH(bool, offersBreak);
    contacts(*f);
    if (saved) { // stored in this order, which is the table's order
      // Id 7 is stored before id 3, and the menu lists FI_7 first, so the menu follows the table's
      // order rather than the ids.
      f->addSavedFilter(7, "Ivan only", "(NAME = 'Ivan')");
      f->addSavedFilter(3, "Anna or Boris", "(NAME = 'Anna') OR (NAME = 'Boris')");
    }
    f->reload(1);
    FilterCommands &commands = f->controller->commands();
    if (inForce == "built")
      QVERIFY(commands.applyBuilt("(NAME = 'Anna')"));
    else if (inForce == "saved" || inForce == "removed")
      commands.FilterClick(3);
    else if (inForce == "birthday")
      f->controller->pmBirthDayClick();
    // Here the removal runs after FilterClick(3) above, so the menu is read after a filter was in
    // force and then cleared.
    if (inForce == "removed")
      commands.BreakFiltClick();

    const QStringList names = f->menuNames();
    // The expected list is the saved items in table order, then the fixed items. For example, the
    // "3 chosen" row gives FI_7, FI_3, FI_Space, FI_Birth, FI_Break, FI_Edit.
    QCOMPARE(names, (saved ? QStringList{"FI_7", "FI_3"} : QStringList{}) +
                        (offersBreak ? fixedWithBreak : fixedItems));
    // The 45-character rule on the list's statement, each line followed by CR LF.
    const QString statement = QString(f->module.IBContacts.selectSql()).replace("\n", "\r\n") + "\r\n";
    // The break item's presence tracks the statement's length: the unfiltered statement fits
    // within 45 characters, and every row that adds a filter passes that limit.
    QCOMPARE(statement.size() > 45, offersBreak);
    for (QAction *item : f->page.PMFilter->actions()) {
      // "FI_" is three characters long, so index 3 is the first character after the prefix. A
      // digit there marks a saved filter's item, as in FI_7, and a letter marks a fixed item.
      const bool savedItem = item->objectName()[3].isDigit();
      // A saved item's tag is its filter's id, so FI_7 gives mid(3) = "7", which is 7. Fixed items
      // carry 0.
      QCOMPARE(item->property("tag").toInt(), savedItem ? item->objectName().mid(3).toInt() : 0);
      QCOMPARE(item->isSeparator(), item->objectName() == "FI_Space");
      // Only a chosen saved filter is checked. A built filter or the birthday selection checks no
      // item.
      QCOMPARE(item->isChecked(), item->objectName() == "FI_3" && inForce == "saved");
      QVERIFY(item->isEnabled());
    }
    if (saved) {
      QCOMPARE(f->menuItem("FI_7")->text(), "Ivan only");
      QCOMPARE(f->menuItem("FI_3")->text(), "Anna or Boris");
    }
    QCOMPARE(f->menuItem("FI_Birth")->text(), f->texts().stBirthDay);
    // The editor's caption comes from the English language file's TMenuItem section under pmEdit.
    QCOMPARE(f->menuItem("FI_Edit")->text(), langText("English", "TMenuItem", "pmEdit"));
    if (offersBreak)
      QCOMPARE(f->menuItem("FI_Break")->text(), f->texts().pmBreak);
    // Rebuilt, not added to, at each opening.
    QCOMPARE(f->menuNames(), names);
  }

  void aChosenSavedFilterIsInForceUntilRemoved() {
    contacts(*f);
    const QString condition = "(NAME = 'Anna') OR (NAME = 'Boris')";
    f->addSavedFilter(3, "Anna or Boris", condition);
    f->reload(1);
    // A built filter is in force first, so the statement below shows that choosing a saved filter
    // replaces it rather than adding to it.
    QVERIFY(f->controller->commands().applyBuilt("(NAME = 'Ivan')"));
    // The menu is built here so that FI_3 exists before it is chosen.
    f->menuNames();
    choose(f->menuItem("FI_3"));
    // The saved condition is wrapped in parentheses and ANDed with the group parameter.
    QCOMPARE(f->module.IBContacts.selectSql(),
             "SELECT * FROM CONTACTS\nWHERE (" + condition + ") AND (IDGROUP = :ID)");
    QCOMPARE(f->listedNames(), QStringList({"Anna", "Boris"}));
    QCOMPARE(f->selection.currentFilter(), condition);
    // The preview and the dispatch over all groups use it too.
    QCOMPARE(f->selection.recipientQuery("NAME"), "SELECT NAME FROM CONTACTS WHERE (" + condition + ")");

    // The menu is rebuilt after the choice so that it offers FI_Break.
    f->menuNames();
    choose(f->menuItem("FI_Break"));
    QCOMPARE(f->selection.currentFilter(), QString());
    QCOMPARE(f->module.IBContacts.selectSql(), TDModule::contactsSelectSql);
    QCOMPARE(f->listedNames(), wholeGroup);
    // After removal the saved item stays, but the break item is gone.
    QCOMPARE(f->menuNames(), QStringList{"FI_3"} + fixedItems);
    QVERIFY(f->dialogs.shown.isEmpty());
  }

  void aSavedFilterTheDatabaseRejectsIsReportedAndCanBeRemoved() {
    contacts(*f);
    // The database rejects this condition because CONTACTS has no NOSUCH column.
    f->addSavedFilter(4, "broken", "(NOSUCH = '1')");
    f->reload(1);
    QVERIFY(f->controller->commands().applyBuilt("(NAME = 'Ivan')"));
    f->menuNames();
    choose(f->menuItem("FI_4"));
    QCOMPARE(f->dialogs.shown.size(), 1); // the general error report, with the database's text
    QVERIFY2(f->dialogs.shown[0].text.contains("NOSUCH"), qPrintable(f->dialogs.shown[0].text));
    QCOMPARE(f->dialogs.shown[0].title, "Brisklane");
    QCOMPARE(f->dialogs.shown[0].icon, Dialogs::Icon::Error);
    // After the failure the list is left closed, and neither the rejected condition nor the
    // earlier built one stays current.
    QVERIFY(!f->module.IBContacts.isOpen());
    QCOMPARE(f->selection.currentFilter(), QString());

    // The break item is still offered here, although currentFilter is empty.
    QCOMPARE(f->menuNames(), QStringList{"FI_4"} + fixedWithBreak);
    choose(f->menuItem("FI_Break"));
    // Choosing the break item reopens the list unfiltered.
    QVERIFY(f->module.IBContacts.isOpen());
    QCOMPARE(f->listedNames(), wholeGroup);
    // Recovering adds no second dialog.
    QCOMPARE(f->dialogs.shown.size(), 1);
  }

  void theBirthdaySelection_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("allGroups");
    // Group 1's two contacts born on 29 February are listed, while February 28 is not matched.
    // Leap 1980 belongs to group 2, so only the all-groups dispatch reaches it.
    QTest::newRow("29 February")
        << QDate(2024, 2, 29) << "(EXTRACT(DAY FROM BIRTHDATE) = 29) AND (EXTRACT(MONTH FROM BIRTHDATE) = 2)"
        << QStringList{"Leap 1996", "Leap 2000"} << QStringList{"Leap 1996", "Leap 2000", "Leap 1980"};
    // The day and month go into the condition as 1 and 3, not 01 and 03.
    QTest::newRow("1 March, no leading zeros")
        << QDate(2023, 3, 1) << "(EXTRACT(DAY FROM BIRTHDATE) = 1) AND (EXTRACT(MONTH FROM BIRTHDATE) = 3)"
        << QStringList{"March"} << QStringList{"March"};
    // No contact was born on 31 December, so both lists are empty.
    QTest::newRow("nobody's birthday")
        << QDate(2023, 12, 31)
        << "(EXTRACT(DAY FROM BIRTHDATE) = 31) AND (EXTRACT(MONTH FROM BIRTHDATE) = 12)" << QStringList{}
        << QStringList{};
  }
  void theBirthdaySelection() {
    QFETCH(QDate, today);
    QFETCH(QString, condition);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, allGroups);
    f->addGroup(1, "One");
    f->addGroup(2, "Two");
    f->addContact(1, "Leap 2000", {}, "2000-02-29");
    f->addContact(1, "Leap 1996", {}, "1996-02-29");
    f->addContact(1, "February 28", {}, "2001-02-28");
    f->addContact(1, "March", {}, "2001-03-01");
    // A contact with no BIRTHDATE never matches, because EXTRACT of NULL compared with a number is
    // not true.
    f->addContact(1, "No date");
    f->addContact(2, "Leap 1980", {}, "1980-02-29");
    f->reload(1);
    // The date is set before the birthday item is chosen, and the condition is built from it.
    f->today = today;
    f->menuNames();
    choose(f->menuItem("FI_Birth"));
    const QString d = QString::number(today.day()), m = QString::number(today.month());
    // In the list's statement each condition is followed by " AND " and a line break. The stored
    // filter in the next check has neither the breaks nor the group clause.
    QCOMPARE(f->module.IBContacts.selectSql(),
             "SELECT * FROM CONTACTS\nWHERE (EXTRACT(DAY FROM BIRTHDATE) = " + d +
                 ") AND \n(EXTRACT(MONTH FROM BIRTHDATE) = " + m + ") AND \n(IDGROUP = :ID)");
    QCOMPARE(f->selection.currentFilter(), condition);
    listed.sort();
    QCOMPARE(f->listedNames(), listed);
    // Still the current group's: another group shows its own birthdays.
    f->module.IBGroups.locate("ID", 2);
    // Group 2 shows the birthdays outside group 1: for 29 February that is 3 - 2 = 1 (Leap 1980),
    // and 0 for the other rows.
    QCOMPARE(f->listedNames().size(), allGroups.size() - listed.size());
    // The dispatch over all groups reaches every group's.
    Query q(f->module.IBTrDef, f->selection.recipientQuery("NAME"));
    q.open();
    QStringList reached;
    while (q.fetch())
      reached << q.value(0).toString();
    reached.sort();
    allGroups.sort();
    QCOMPARE(reached, allGroups);
    QVERIFY(f->dialogs.shown.isEmpty());
    // The birthday selection counts as a filter in force, so the break item is offered.
    QVERIFY(f->menuNames().contains("FI_Break"));
  }

  void aBirthdaySelectionThatFailsShowsTheWholeGroup() {
    // A database of its own whose contacts have lost the date column.
    f.reset();
    // The column rename below would break the shared database for later tests, so this test uses a
    // database of its own.
    TestDatabase own;
    SelectionFixture g(own);
    contacts(g);
    g.reload(1);
    // A built filter is in force first, to show that the failure drops it too.
    QVERIFY(g.controller->commands().applyBuilt("(NAME = 'Anna')"));
    // The list is closed before the rename and reopened afterwards. Its unfiltered statement does
    // not name BIRTHDATE, so it still opens.
    g.module.IBContacts.close();
    // After the rename, the birthday condition names a column that no longer exists.
    g.execute("ALTER TABLE CONTACTS ALTER COLUMN BIRTHDATE TO BORN");
    g.module.IBContacts.open();
    g.menuNames();
    choose(g.menuItem("FI_Birth"));
    QCOMPARE(g.selection.currentFilter(), QString());
    QCOMPARE(g.module.IBContacts.selectSql(), TDModule::contactsSelectSql);
    QCOMPARE(g.listedNames(), wholeGroup);
    // This failure is not shown in the general error report's form. It shows one information
    // dialog with the stError title and the stParamFilter text.
    QCOMPARE(g.dialogs.shown.size(), 1);
    QCOMPARE(g.dialogs.shown[0].title, g.texts().stError);
    QCOMPARE(g.dialogs.shown[0].text, g.texts().stParamFilter);
    QCOMPARE(g.dialogs.shown[0].icon, Dialogs::Icon::Information);
    // With no filter left in force, the break item is gone.
    QCOMPARE(g.menuNames(), fixedItems);
  }

  void theSavedFilterList() {
    contacts(*f);
    const QString condition = "(NAME = 'Anna') OR (NAME = 'Boris')";
    f->addSavedFilter(3, "Anna or Boris", condition);
    f->addSavedFilter(5, "Ivan", "(NAME = 'Ivan')");
    f->reload(1);
    // Filter 3 is put in force to check that editing the list leaves the current filter alone.
    f->controller->commands().FilterClick(3);
    // The first delete confirmation is answered with Cancel, the second with OK.
    f->dialogs.confirmAnswers << false << true;

    QStringList captions;
    whenModalOpens<TFListFilter>([&](TFListFilter &list) {
      // The list's window title and the header of its last column.
      captions << list.windowTitle()
               << list.DBTemplGrid->model()
                      ->headerData(list.DBTemplGrid->model()->columnCount() - 1, Qt::Horizontal)
                      .toString();
      // Renaming: the name dialog with the edit suffix; the row keeps its condition.
      QVERIFY(f->module.IBFilter.locate("ID", 3));
      whenModalOpens<TFAddFilter>([&](TFAddFilter &names) {
        captions << names.windowTitle();
        QCOMPARE(names.DBEdit1->text(), "Anna or Boris");
        // The text is selected first so that the typed name replaces the old one instead of being
        // added to it.
        names.DBEdit1->selectAll();
        QTest::keyClicks(names.DBEdit1, "A or B");
        names.butOK->click();
      });
      list.butTplRename->click();
      // Deleting asks first: Cancel keeps the row, OK deletes it.
      QVERIFY(f->module.IBFilter.locate("ID", 5));
      // The first answer is Cancel, so both rows remain.
      list.butTplDel->click();
      QCOMPARE(f->savedFilters().size(), 2);
      // The second answer is OK, so row 5 is deleted.
      list.butTplDel->click();
      // Closing the list ends its modal loop, and the trigger below then returns.
      list.butTplClose->click();
    });
    f->menuNames();
    f->menuItem("FI_Edit")->trigger(); // returns once the list is closed
    QCOMPARE(captions, QStringList({"Saved filters", "Name", "Filter [edit]"}));
    // Only filter 3 is left: its name is changed and its condition is unchanged.
    QCOMPARE(f->savedFilters(), QList<QVariantList>({{3, "A or B", condition}}));
    QCOMPARE(f->dialogs.shown.size(), 2);
    for (const ScriptedDialogs::Shown &asked : f->dialogs.shown) {
      QCOMPARE(asked.kind, "confirm");
      QCOMPARE(asked.title, f->texts().stDel);
      QCOMPARE(asked.text, f->texts().stDelFilter);
    }
    // Neither touched the contact list or the filter in force.
    QCOMPARE(f->listedNames(), QStringList({"Anna", "Boris"}));
    QCOMPARE(f->selection.currentFilter(), condition);
    // The menu rereads the table and shows the new name. FI_Break stays because filter 3 is still
    // in force.
    QCOMPARE(f->menuNames(), QStringList{"FI_3"} + fixedWithBreak);
    QCOMPARE(f->menuItem("FI_3")->text(), "A or B");
  }
};

int main(int argc, char **argv) {
  // A hand-written main instead of QTEST_MAIN, so that the application object is an
  // ErrorReportingApplication. The events that choose queues are delivered under it.
  ErrorReportingApplication app(argc, argv);
  TestFilterMenu test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_filter_menu.moc"
