// The filter builder window over a real database: its lists, the conjunction boxes, the
// condition its rows give and what applying it does to the contact list and the filter in
// force, the failure path, Cancel, and saving under a name.
#include "SelectionFixture.h"

#include "gui/base/DBEdit.h"
#include "gui/select/TFAddFilter.h"
#include "gui/select/TFFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// One builder row as the test sets it; fill leaves a row's field list untouched when the field is
// empty, so it keeps the builder's starting index of -1.
struct Row {
  QString field; // column name; empty: no field chosen
  // Index into the operator list, whose order the first test pins: 0 equals, 1 does not equal, 2
  // contains, 3 greater than, 4 less than.
  int oper = -1; // position in the operator list; -1: none chosen
  QString value;
};
using Rows = QList<Row>; // rows 1..5 from the top; missing rows stay empty

// Fills the dialog's controls as the operator would: picks list entries, types values.
void fill(TFFilter &dialog, const Rows &rows, bool orTicked) {
  // Row i of Rows maps to ComboBox(i+1) for the field, ComboBox(i+6) for the comparison and
  // Edit(i+1) for the value.
  QComboBox *fields[] = {dialog.ComboBox1, dialog.ComboBox2, dialog.ComboBox3, dialog.ComboBox4,
                         dialog.ComboBox5};
  QComboBox *opers[] = {dialog.ComboBox6, dialog.ComboBox7, dialog.ComboBox8, dialog.ComboBox9,
                        dialog.ComboBox10};
  QLineEdit *values[] = {dialog.Edit1, dialog.Edit2, dialog.Edit3, dialog.Edit4, dialog.Edit5};
  for (int i = 0; i < rows.size(); ++i) {
    // FieldNames holds the column names in list order, so the column's position there is the item
    // index to pick; a name not in it gives -1.
    if (!rows[i].field.isEmpty())
      fields[i]->setCurrentIndex(dialog.FieldNames().indexOf(rows[i].field));
    // Set even for -1, which leaves the comparison list with no selection.
    opers[i]->setCurrentIndex(rows[i].oper);
    // Typed key by key, as an operator would; an empty value types nothing.
    QTest::keyClicks(values[i], rows[i].value);
  }
  // The builder starts with AND ticked, and one click on the OR box moves the tick to it.
  if (orTicked)
    dialog.cbOr->click();
}

} // namespace

// Needed so QTest::addColumn<Rows> and QFETCH can carry row lists in the data tables.
Q_DECLARE_METATYPE(Rows)

class TestFilterBuilder : public QObject {
  Q_OBJECT

  std::unique_ptr<TestDatabase> db;
  // Rebuilt in init for every test function and data row, so each starts from the seed rows with
  // no filter in force.
  std::unique_ptr<SelectionFixture> f;

  // Group 1: Anna, Boris (+7916...), Ivan, O'Brien, a blank name, Old (born 1950); group 2: Anna.
  void contacts() {
    f->addGroup(1, "One");
    f->addGroup(2, "Two");
    f->addContact(1, "Anna", "+79161112233", "1990-05-01");
    f->addContact(1, "Boris", "+79035556677", "1985-02-28");
    f->addContact(1, "Ivan", "+74951234567");
    f->addContact(1, "O'Brien", "+35312345678");
    // A single blank is a name distinct from an empty one; the "one blank is a value" row matches
    // it.
    f->addContact(1, " ", "+70000000000");
    f->addContact(1, "Old", "+70000000001", "1950-01-01");
    f->addContact(2, "Anna", "+79160000000");
    // Makes group 1 current, so the contact list holds group 1's contacts only.
    f->reload(1);
  }
  // Sorted as listedNames returns them: the blank sorts before the letters.
  const QStringList wholeGroup{" ", "Anna", "Boris", "Ivan", "O'Brien", "Old"};

  std::unique_ptr<TFFilter> builder() {
    // Built over the page but not shown; tests that need isVisible afterwards call show
    // themselves.
    return std::make_unique<TFFilter>(f->module.IBFields, f->module.IBOper, f->controller->commands(),
                                      f->dialogs, f->language.set(), &f->page);
  }

private slots:
  // One database for the run; only the fixture is made per test.
  void initTestCase() { db = std::make_unique<TestDatabase>(); }
  void init() { f = std::make_unique<SelectionFixture>(*db); }
  void cleanup() { f.reset(); }
  void cleanupTestCase() { db.reset(); }

  void aNewBuilderOffersEveryFieldAndComparisonInTableOrder() {
    const auto dialog = builder();
    QCOMPARE(dialog->windowTitle(), "Contact filter");
    // These are column names; the lists show captions instead, as itemText(1) and itemText(2) give
    // below.
    QCOMPARE(dialog->FieldNames(),
             QStringList({"PHONE", "NAME", "BIRTHDATE", "DFIELD", "EFIELD", "FFIELD", "GFIELD", "SEND",
                          "DATESEND", "TIMESEND", "PARTSEND", "FERROR"}));
    for (QComboBox *list :
         {dialog->ComboBox1, dialog->ComboBox2, dialog->ComboBox3, dialog->ComboBox4, dialog->ComboBox5}) {
      QCOMPARE(list->count(), 12);
      QCOMPARE(list->itemText(1), "Name");
      QCOMPARE(list->itemText(2), "Date of birth");
      QCOMPARE(list->currentIndex(), -1);
      QVERIFY(!list->isEditable());
    }
    for (QComboBox *list :
         {dialog->ComboBox6, dialog->ComboBox7, dialog->ComboBox8, dialog->ComboBox9, dialog->ComboBox10}) {
      QStringList items;
      for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
      QCOMPARE(items, QStringList({"equals", "does not equal", "contains", "greater than", "less than"}));
      QCOMPARE(list->currentIndex(), -1);
    }
    for (QLineEdit *value : {dialog->Edit1, dialog->Edit2, dialog->Edit3, dialog->Edit4, dialog->Edit5})
      QVERIFY(value->text().isEmpty());
    QVERIFY(dialog->butApply->isDefault());
    QCOMPARE(dialog->FormFilter(), QString());

    // Exactly one conjunction box is ticked whatever is clicked.
    QVERIFY(dialog->cbAnd->isChecked() && !dialog->cbOr->isChecked());
    // Each click with whether cbOr is ticked after it.
    const QList<std::pair<QCheckBox *, bool>> clicks{{dialog->cbAnd, true}, {dialog->cbAnd, false},
                                                     {dialog->cbOr, true},  {dialog->cbOr, false},
                                                     {dialog->cbOr, true},  {dialog->cbAnd, false}};
    // Clicking a ticked box moves the tick to the other box, and clicking an unticked one ticks
    // it: the first click on the already ticked cbAnd ticks cbOr.
    for (const auto &[box, orAfter] : clicks) {
      box->click();
      QCOMPARE(dialog->cbOr->isChecked(), orAfter);
      QCOMPARE(dialog->cbAnd->isChecked(), !orAfter);
    }
  }

  void applyingNarrowsTheListAndSetsTheFilterInForce_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<bool>("orTicked");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("inGroup2");
    const QStringList none;
    const QStringList anna{"Anna"};
    // Rows 1 and 3 are empty and are left out, so the conjunction joins only the two complete
    // rows.
    QTest::newRow("rows 2 and 4 with OR")
        << Rows{{}, {"NAME", 0, "Anna"}, {}, {"NAME", 0, "Ivan"}} << true
        << "(NAME = 'Anna') OR (NAME = 'Ivan')" << QStringList{"Anna", "Ivan"} << anna;
    // Contains 916 keeps group 1's Anna alone and NOT Boris removes nobody else; group 2's Anna
    // (+79160000000) matches too.
    QTest::newRow("two rows with AND") << Rows{{"PHONE", 2, "916"}, {"NAME", 1, "Boris"}} << false
                                       << "(PHONE LIKE '%916%') AND (NAME <> 'Boris')" << anna << anna;
    QTest::newRow("one blank is a value")
        << Rows{{"NAME", 0, " "}} << false << "(NAME = ' ')" << QStringList{" "} << none;
    // Only Anna, Boris and Ivan have a 9 in their numbers; the blank, O'Brien and Old have none.
    QTest::newRow("contains 9") << Rows{{"PHONE", 2, "9"}} << false << "(PHONE LIKE '%9%')"
                                << QStringList{"Anna", "Boris", "Ivan"} << anna;
    // Anna (1990) and Boris (1985) pass; Old (1950) does not, and contacts with no birth date are
    // not listed.
    QTest::newRow("a date column, greater")
        << Rows{{"BIRTHDATE", 3, "1980-01-01"}} << false << "(BIRTHDATE > '1980-01-01')"
        << QStringList{"Anna", "Boris"} << none;
    // The second row has no value, so it adds nothing to the condition.
    QTest::newRow("less, then an incomplete row")
        << Rows{{"BIRTHDATE", 4, "1960-01-01"}, {"NAME", 0, ""}} << false << "(BIRTHDATE < '1960-01-01')"
        << QStringList{"Old"} << none;
    // The apostrophe is doubled, so the whole name stays inside one literal.
    QTest::newRow("an apostrophe in the value")
        << Rows{{"NAME", 0, "O'Brien"}} << false << "(NAME = 'O''Brien')" << QStringList{"O'Brien"} << none;
    // Doubling the quote keeps the whole text as one literal value that no contact has, so the OR
    // never reaches the query.
    QTest::newRow("a value trying to break out of its literal")
        << Rows{{"NAME", 0, "x') OR (1=1"}} << false << "(NAME = 'x'') OR (1=1')" << none << none;
    QTest::newRow("a break-out in a contains row") << Rows{{"NAME", 2, "%') OR (1=1) OR ('"}} << false
                                                   << "(NAME LIKE '%%'') OR (1=1) OR (''%')" << none << none;
  }
  void applyingNarrowsTheListAndSetsTheFilterInForce() {
    QFETCH(Rows, rows);
    QFETCH(bool, orTicked);
    QFETCH(QString, condition);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, inGroup2);
    contacts();
    const auto dialog = builder();
    fill(*dialog, rows, orTicked);
    // The condition is checked before Apply, so a wrong text shows up apart from the list result.
    QCOMPARE(dialog->FormFilter(), condition);
    dialog->butApply->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(f->selection.currentFilter(), condition);
    // The condition is bracketed once more and joined by AND to the group link, so the list stays
    // a detail of the group list.
    QCOMPARE(f->module.IBContacts.selectSql(),
             "SELECT * FROM CONTACTS\nWHERE (" + condition + ") AND (IDGROUP = :ID)");
    QCOMPARE(f->listedNames(), listed);
    // A successful apply shows no message.
    QVERIFY(f->dialogs.shown.isEmpty());
    // The list stays the group list's detail: group 2 shows its own matches only.
    f->module.IBGroups.locate("ID", 2);
    QCOMPARE(f->listedNames(), inGroup2);
  }

  void aFilterThatCannotBeAppliedShowsTheWholeGroup_data() {
    QTest::addColumn<Rows>("rows");
    QTest::newRow("all rows empty") << Rows{};
    QTest::newRow("no value") << Rows{{"NAME", 0, ""}};
    QTest::newRow("no comparison") << Rows{{"NAME", -1, "Anna"}};
    QTest::newRow("no field") << Rows{{"", 0, "Anna"}};
    // A text that is no date, in a date column.
    QTest::newRow("not a date") << Rows{{"BIRTHDATE", 3, "someday"}};
  }
  void aFilterThatCannotBeAppliedShowsTheWholeGroup() {
    QFETCH(Rows, rows);
    contacts();
    // Sets a filter beforehand, so the test shows a failed apply drops it rather than keeping it.
    f->controller->commands().applyBuilt("(NAME = 'Boris')");
    const auto dialog = builder();
    fill(*dialog, rows, false);
    dialog->butApply->click();
    QVERIFY(!dialog->isVisible()); // closed, and it does not come back
    QCOMPARE(f->selection.currentFilter(), QString());
    // With no filter the group link stands alone, without the extra brackets.
    QCOMPARE(f->module.IBContacts.selectSql(), "SELECT * FROM CONTACTS\nWHERE IDGROUP = :ID");
    QCOMPARE(f->listedNames(), wholeGroup);
    // Exactly one message: the error title with the parameter text, as information.
    QCOMPARE(f->dialogs.shown.size(), 1);
    QCOMPARE(f->dialogs.shown[0].title, f->texts().stError);
    QCOMPARE(f->dialogs.shown[0].text, f->texts().stParamFilter);
    QCOMPARE(f->dialogs.shown[0].icon, Dialogs::Icon::Information);
  }

  void cancelChangesNothing() {
    contacts();
    // A filter in force, which Cancel must leave as it is.
    f->controller->commands().applyBuilt("(NAME = 'Boris')");
    const auto dialog = builder();
    fill(*dialog, Rows{{"NAME", 0, "Anna"}}, true);
    dialog->butCancel->click();
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCOMPARE(f->selection.currentFilter(), "(NAME = 'Boris')");
    QCOMPARE(f->listedNames(), QStringList({"Boris"}));
    QVERIFY(f->dialogs.shown.isEmpty());
  }

  void theFilterButtonOpensTheBuilder() {
    contacts();
    // The handler is set before the click, because the button opens the builder modally and the
    // click only returns once it closes.
    whenModalOpens<TFFilter>([](TFFilter &dialog) {
      fill(dialog, Rows{{"NAME", 0, "O'Brien"}}, false);
      // Return in a value box presses butApply, the default button.
      QTest::keyClick(dialog.Edit1, Qt::Key_Return); // the default button
    });
    f->page.tbFilter->click();
    QCOMPARE(f->selection.currentFilter(), "(NAME = 'O''Brien')");
    QCOMPARE(f->listedNames(), QStringList({"O'Brien"}));
  }

  void savingStoresTheConditionUnderANameAndAppliesNothing() {
    contacts();
    f->controller->commands().applyBuilt("(NAME = 'Boris')");
    const auto dialog = builder();
    dialog->show();
    fill(*dialog, Rows{{"NAME", 0, "Anna"}, {"NAME", 0, "O'Brien"}}, true);
    const QString condition = "(NAME = 'Anna') OR (NAME = 'O''Brien')";
    QStringList captions;
    for (const char *name : {"first", "second"}) {
      // A fresh handler for each save, typing a different name, so two rows are stored under two
      // names.
      whenModalOpens<TFAddFilter>([&captions, name](TFAddFilter &names) {
        captions << names.windowTitle();
        QTest::keyClicks(names.DBEdit1, name);
        names.butOK->click();
      });
      dialog->butSave->click();
      QVERIFY(dialog->isVisible()); // the builder stays open
    }
    // Both name dialogs open as a new record.
    QCOMPARE(captions, QStringList(2, "Filter [new]"));
    const QList<QVariantList> saved = f->savedFilters();
    QCOMPARE(saved.size(), 2);
    // mid(1) skips the ID column, whose value the test does not set, and compares name and
    // condition.
    QCOMPARE(saved[0].mid(1), QVariantList({"first", condition}));
    QCOMPARE(saved[1].mid(1), QVariantList({"second", condition}));
    // Saving queues nothing to apply, and the filter in force and the list stay as before.
    QCOMPARE(f->module.PendingFilter, QString());
    QCOMPARE(f->selection.currentFilter(), "(NAME = 'Boris')");
    QCOMPARE(f->listedNames(), QStringList({"Boris"}));

    // Cancelling the name dialog stores nothing.
    whenModalOpens<TFAddFilter>([](TFAddFilter &names) { names.butCancel->click(); });
    dialog->butSave->click();
    QCOMPARE(f->savedFilters().size(), 2);
    QCOMPARE(f->module.PendingFilter, QString());
    QVERIFY(f->dialogs.shown.isEmpty());
  }

  void aConditionThatCannotBeStoredIsRefusedBeforeTheNameDialog_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("message");
    // Row 1 has no value and row 2 no field, so the condition is empty.
    QTest::newRow("no complete row") << Rows{{"NAME", 0, ""}, {"", 1, "x"}} << "stFilterEmpty";
    // Five rows of 90 characters: 5 * (8 + 90 + 2) + 4 * 4 = 516 characters.
    QTest::newRow("over 500 characters") << Rows(5, Row{"NAME", 0, QString(90, u'x')}) << "stFilterLong";
  }
  void aConditionThatCannotBeStoredIsRefusedBeforeTheNameDialog() {
    QFETCH(Rows, rows);
    QFETCH(QString, message);
    const auto dialog = builder();
    dialog->show();
    fill(*dialog, rows, true);
    // Makes sure each data row really gives an empty or over-long condition.
    QVERIFY(dialog->FormFilter().size() == 0 || dialog->FormFilter().size() > 500);
    dialog->butSave->click(); // a name dialog opening here would block the test
    QVERIFY(dialog->isVisible());
    QVERIFY(f->savedFilters().isEmpty());
    // Exactly one message is shown, the one the data row names.
    QCOMPARE(f->dialogs.messageTexts(),
             QStringList({message == "stFilterEmpty" ? f->texts().stFilterEmpty : f->texts().stFilterLong}));
    // The refusal carries the application's title, not the error title that a failed apply uses.
    QCOMPARE(f->dialogs.shown[0].title, "Brisklane");
  }
};

// Creates the application and runs every private slot in turn, with init before and cleanup after
// each test function and data row.
QTEST_MAIN(TestFilterBuilder)
#include "test_filter_builder.moc"
