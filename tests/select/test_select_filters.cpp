// Applying, saving and choosing filters on the contact list: the builder's OK and its failure
// path, the save button, the filter button's menu, the saved-filter list's rename and delete.
#include "SelectFixture.h"

#include "compose/FilterCondition.h"
#include "data/DatabaseError.h"
#include "select/FilterBuilder.h"
#include "select/FilterChoices.h"

#include <QTest>

namespace {

// Collects the items' names in menu order, so a whole menu can be compared against one expected
// list with a single QCOMPARE.
QStringList itemNames(const QList<FilterMenuItem> &items) {
  QStringList names;
  for (const FilterMenuItem &item : items)
    names << item.name;
  return names;
}

// Returns the first item with the given name, or nullptr when there is none. Callers test the
// pointer to check that an item such as FI_Break is absent, and dereference it only where the item
// must be present.
const FilterMenuItem *item(const QList<FilterMenuItem> &items, const QString &name) {
  for (const FilterMenuItem &i : items)
    if (i.name == name)
      return &i;
  return nullptr;
}

// A condition of exactly length characters.
QString conditionOfLength(int length) {
  // The fixed text "(NAME = '" plus "')" takes 11 characters, so the 'a' run is length − 11 long;
  // conditionOfLength(500) gives 489 'a's and exactly 500 characters.
  return "(NAME = '" + QString(length - 11, u'a') + "')";
}

} // namespace

// init builds a fresh SelectFixture before each slot and cleanup drops it afterwards, so no group,
// contact, saved filter, queued answer or shown dialog carries over from one slot to the next.
class TestFilters : public QObject {
  Q_OBJECT

  std::unique_ptr<SelectFixture> f;

  // Group 1: Anna, Boris, Ivan; group 2: Anna.
  void twoGroups() {
    // Anna is in both groups. A filter matching her still lists one row after switching to group
    // 2, and a query over all groups returns her twice.
    f->addGroup(1, "One");
    f->addGroup(2, "Two");
    for (const char *name : {"Anna", "Boris", "Ivan"})
      f->addContact(1, name);
    f->addContact(2, "Anna");
  }
  // The unfiltered listing of group 1 in the order listedNames returns it, compared wherever a
  // filter has been cleared.
  const QStringList wholeGroup{"Anna", "Boris", "Ivan"};

private slots:
  void init() { f = std::make_unique<SelectFixture>(); }
  void cleanup() { f.reset(); }

  // The built condition is wrapped in its own parentheses and ANDed before the group clause, so an
  // OR inside it cannot widen the result beyond the current group.
  void applyingNarrowsTheGroupAndSetsTheFilterInForce() {
    twoGroups();
    f->reload(1);
    const QString condition = "(NAME = 'Anna') OR (NAME = 'Ivan')";
    QVERIFY(f->commands.applyBuilt(condition));
    QCOMPARE(f->module.IBContacts.selectSql(),
             "SELECT * FROM CONTACTS\nWHERE ((NAME = 'Anna') OR (NAME = 'Ivan')) AND (IDGROUP = :ID)");
    QCOMPARE(f->listedNames(), QStringList({"Anna", "Ivan"}));
    QCOMPARE(f->selection.currentFilter(), condition);
    QVERIFY(f->commands.contactListFiltered());

    // Still the detail of the group list: another group shows its own matching contacts.
    f->module.IBGroups.locate("ID", 2);
    QCOMPARE(f->listedNames(), QStringList({"Anna"}));

    // Cancel: rows typed into a builder that is then closed change nothing.
    FilterBuilder cancelled(readFieldNames(f->module.IBFields));
    cancelled.setField(0, 1);
    cancelled.setOperator(0, 0);
    cancelled.setValue(0, "Boris");
    QVERIFY(!cancelled.FormFilter().isEmpty());
    QCOMPARE(f->selection.currentFilter(), condition);
    QCOMPARE(f->listedNames(), QStringList({"Anna"}));
  }

  // Each row fails at a different stage: nothing to apply, a date comparison against non-date
  // text, a number comparison against text, a column the table lacks, and a quote left open.
  void aFilterThatCannotBeAppliedShowsTheWholeGroup_data() {
    QTest::addColumn<QString>("condition");
    QTest::newRow("no complete row") << "";
    QTest::newRow("not a date") << "(BIRTHDATE > 'someday')";
    QTest::newRow("not a number") << "(SEND = 'one')";
    QTest::newRow("unknown column") << "(NOSUCH = '1')";
    QTest::newRow("broken text") << "(NAME = 'x)";
  }
  void aFilterThatCannotBeAppliedShowsTheWholeGroup() {
    QFETCH(QString, condition);
    twoGroups();
    // Every contact gets a BIRTHDATE and a SEND value, so the date and number comparisons meet
    // real values rather than NULLs.
    f->execute("UPDATE CONTACTS SET BIRTHDATE = '1980-01-01', SEND = 1");
    f->reload(1);
    // A working filter goes into force first. The failed apply must then clear it, not leave the
    // old one running.
    QVERIFY(f->commands.applyBuilt("(NAME = 'Boris')"));
    QVERIFY(!f->commands.applyBuilt(condition));
    QCOMPARE(f->selection.currentFilter(), QString());
    QCOMPARE(f->module.IBContacts.selectSql(), TDModule::contactsSelectSql);
    QCOMPARE(f->listedNames(), wholeGroup);
    // The failure is reported through exactly one message, titled "Error" but shown with the
    // Information icon, and it uses the parameter-filter text.
    QCOMPARE(f->dialogs.shown.size(), 1);
    QCOMPARE(f->dialogs.shown[0].kind, "message");
    QCOMPARE(f->dialogs.shown[0].title, "Error");
    QCOMPARE(f->dialogs.shown[0].text, f->texts().stParamFilter);
    QCOMPARE(f->dialogs.shown[0].icon, Dialogs::Icon::Information);
    // With no filter left in force, the menu offers no item for removing one.
    QVERIFY(!itemNames(f->commands.PMFilterPopup()).contains("FI_Break"));
  }

  void savingTwiceStoresTwoFiltersAndAppliesNothing() {
    twoGroups();
    f->reload(1);
    QVERIFY(f->commands.applyBuilt("(NAME = 'Boris')"));
    const QString condition = "(NAME = 'Anna') OR (NAME = 'Ivan')";
    // Answers are consumed one per opening of the name dialog, in queue order: "first" goes to the
    // first save and "second" to the second.
    f->nameAnswers << QString("first") << QString("second");
    QVERIFY(f->commands.saveBuilt(condition));
    QVERIFY(f->commands.saveBuilt(condition));
    // Each save opens the name dialog for a new row ("insert"), and storing the conditions leaves
    // the applied Boris filter untouched.
    QCOMPARE(f->dialogEvents, QStringList({"insert", "insert"}));
    const QList<QVariantList> saved = f->savedFilters();
    QCOMPARE(saved.size(), 2);
    // mid(1) skips the ID column, whose values the database assigns. The rest of each row is the
    // name and the condition.
    QCOMPARE(saved[0].mid(1), QVariantList({"first", condition}));
    QCOMPARE(saved[1].mid(1), QVariantList({"second", condition}));
    QCOMPARE(f->selection.currentFilter(), "(NAME = 'Boris')");
    QCOMPARE(f->listedNames(), QStringList({"Boris"}));
    // Saved filters open the menu, each named "FI_" plus its row ID, ahead of the fixed items.
    QCOMPARE(itemNames(f->commands.PMFilterPopup()).mid(0, 2),
             QStringList({"FI_" + saved[0][0].toString(), "FI_" + saved[1][0].toString()}));

    // The condition waits for its own row only: a row posted later without one is refused.
    QCOMPARE(f->module.PendingFilter, QString());
    f->nameAnswers << QString("third");
    f->module.IBFilter.append();
    QCOMPARE(f->postErrors.size(), 1);
    QCOMPARE(f->savedFilters().size(), 2);
  }

  void aCancelledNameDialogStoresNothing() {
    // std::nullopt stands for Cancel in the name dialog. The dialog opens once, nothing is stored,
    // and the pending condition does not linger for a later row.
    f->nameAnswers << std::nullopt;
    QVERIFY(!f->commands.saveBuilt("(NAME = 'Anna')"));
    QCOMPARE(f->dialogEvents.size(), 1);
    QVERIFY(f->savedFilters().isEmpty());
    QCOMPARE(f->module.PendingFilter, QString());
  }

  // The message column holds the text's name rather than the text itself, because the texts come
  // from the fixture, which exists only inside the test function.
  void aConditionThatCannotBeStoredIsRefusedBeforeTheNameDialog_data() {
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << ""
                           << "stFilterEmpty";
    QTest::newRow("501 characters") << conditionOfLength(501) << "stFilterLong";
    // Five OR-joined rows of 100 characters each exceed the 500-character limit, although no
    // single row comes near it.
    QTest::newRow("five long rows") << FormFilter(
                                           {"PHONE", "NAME"},
                                           QList<FilterRow>(5, FilterRow{1, OpContains, QString(100, u'x')}),
                                           Conjunction::Or)
                                    << "stFilterLong";
  }
  void aConditionThatCannotBeStoredIsRefusedBeforeTheNameDialog() {
    QFETCH(QString, condition);
    QFETCH(QString, message);
    // Maps the row's name to the fixture text. The following check guards against an empty text,
    // which would let the comparison pass on any empty message.
    message = message == "stFilterEmpty" ? f->texts().stFilterEmpty : f->texts().stFilterLong;
    QVERIFY(!message.isEmpty());
    QVERIFY(!f->commands.saveBuilt(condition));
    // The refusal comes before the name dialog, so no dialog event is recorded at all.
    QVERIFY(f->dialogEvents.isEmpty());
    QVERIFY(f->savedFilters().isEmpty());
    QCOMPARE(f->dialogs.shown.size(), 1);
    QCOMPARE(f->dialogs.shown[0].title, "Brisklane");
    QCOMPARE(f->dialogs.shown[0].text, message);
  }

  // 500 characters is the longest condition accepted; the 501-character row above is refused.
  void aConditionOf500CharactersIsStoredWhole() {
    const QString condition = conditionOfLength(500);
    f->nameAnswers << QString("long");
    QVERIFY(f->commands.saveBuilt(condition));
    // value() returns an empty QVariant when no row exists, so a failed save shows up as a
    // mismatch instead of an out-of-range access.
    QCOMPARE(f->savedFilters().value(0).value(2).toString(), condition);
  }

  // savedFilters adds IDs 7 and 3. inForce picks no filter, a built one, or saved filter 7.
  // checked names the one item expected to carry a check mark.
  void theMenu_data() {
    QTest::addColumn<bool>("savedFilters");
    QTest::addColumn<QString>("inForce"); // "", "built" or "saved"
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("checked");
    const QStringList fixed{"FI_Space", "FI_Birth", "FI_Edit"};
    const QStringList withBreak{"FI_Space", "FI_Birth", "FI_Break", "FI_Edit"};
    QTest::newRow("none saved, no filter") << false << "" << fixed << "";
    QTest::newRow("none saved, a filter in force") << false << "built" << withBreak << "";
    QTest::newRow("3 and 7 saved, no filter") << true << "" << QStringList{"FI_3", "FI_7"} + fixed << "";
    QTest::newRow("3 and 7 saved, a built filter")
        << true << "built" << QStringList{"FI_3", "FI_7"} + withBreak << "";
    QTest::newRow("3 and 7 saved, 7 chosen")
        << true << "saved" << QStringList{"FI_3", "FI_7"} + withBreak << "FI_7";
  }
  void theMenu() {
    QFETCH(bool, savedFilters);
    QFETCH(QString, inForce);
    QFETCH(QStringList, names);
    QFETCH(QString, checked);
    twoGroups();
    // ID 7 is stored before ID 3 on purpose, so the menu's order can be told apart from an order
    // by ID.
    if (savedFilters) {
      f->addSavedFilter(7, "Ivan only", "(NAME = 'Ivan')");
      f->addSavedFilter(3, "Anna or Boris", "(NAME = 'Anna') OR (NAME = 'Boris')");
    }
    f->reload(1);
    // The table's order is the order the rows were stored in.
    if (savedFilters)
      std::swap(names[0], names[1]);
    if (inForce == "built")
      QVERIFY(f->commands.applyBuilt("(NAME = 'Anna')"));
    else if (inForce == "saved")
      f->commands.FilterClick(7);

    const QList<FilterMenuItem> items = f->commands.PMFilterPopup();
    QCOMPARE(itemNames(items), names);
    using Action = FilterMenuItem::Action;
    // In every case only the named item is checked, all items are enabled, only FI_Space is a
    // separator, and only saved filters carry a non-zero tag.
    for (const FilterMenuItem &i : items) {
      QCOMPARE(i.checked, i.name == checked);
      QVERIFY(i.enabled);
      QCOMPARE(i.separator, i.name == "FI_Space");
      // A digit after "FI_" marks a saved-filter item. Its tag must equal the ID in its name, and
      // its caption is the stored name.
      if (i.name.startsWith("FI_") && i.name[3].isDigit()) {
        QCOMPARE(i.tag, i.name.mid(3).toInt());
        QCOMPARE(i.action, Action::ApplySaved);
        QCOMPARE(i.caption, i.tag == 7 ? "Ivan only" : "Anna or Boris");
      } else {
        QCOMPARE(i.tag, 0);
      }
    }
    QCOMPARE(item(items, "FI_Space")->caption, "-");
    QCOMPARE(item(items, "FI_Birth")->caption, "Birthdays today");
    QCOMPARE(item(items, "FI_Birth")->action, Action::BirthDay);
    QCOMPARE(item(items, "FI_Edit")->caption, "Edit the list...");
    QCOMPARE(item(items, "FI_Edit")->action, Action::ListFilters);
    // FI_Break is present only while a filter is in force, so its caption and action are checked
    // only when the item exists.
    if (const FilterMenuItem *remove = item(items, "FI_Break")) {
      QCOMPARE(remove->caption, "Remove the filter");
      QCOMPARE(remove->action, Action::RemoveFilter);
    }
  }

  // With the database closed the menu lists no saved filter, even though one is stored, and the
  // list-editing item stays visible but disabled.
  void theMenuOfAClosedDatabaseOffersNoSavedFilter() {
    f->addSavedFilter(3, "Anna", "(NAME = 'Anna')");
    f->module.close();
    const QList<FilterMenuItem> items = f->commands.PMFilterPopup();
    QCOMPARE(itemNames(items), QStringList({"FI_Space", "FI_Birth", "FI_Edit"}));
    QVERIFY(!item(items, "FI_Edit")->enabled);
  }

  void choosingASavedFilterAppliesItUntilItIsRemoved() {
    twoGroups();
    const QString condition = "(NAME = 'Anna') OR (NAME = 'Boris')";
    f->addSavedFilter(3, "Anna or Boris", condition);
    f->reload(1);
    // A built filter is put in force first, so choosing the saved one has to replace it.
    QVERIFY(f->commands.applyBuilt("(NAME = 'Ivan')"));

    f->commands.FilterClick(3);
    QCOMPARE(f->listedNames(), QStringList({"Anna", "Boris"}));
    QCOMPARE(f->selection.currentFilter(), condition);
    // The dispatch over all groups uses it too.
    QCOMPARE(f->namesOf(f->selection.recipientQuery("NAME")), QStringList({"Anna", "Anna", "Boris"}));
    QVERIFY(item(f->commands.PMFilterPopup(), "FI_3")->checked);

    // Another filter in force unchecks it.
    QVERIFY(f->commands.applyBuilt("(NAME = 'Ivan')"));
    QVERIFY(!item(f->commands.PMFilterPopup(), "FI_3")->checked);

    // Filter 3 is chosen again so that BreakFiltClick clears a saved filter, restoring the
    // unfiltered query and the whole group without any dialog.
    f->commands.FilterClick(3);
    f->commands.BreakFiltClick();
    QCOMPARE(f->selection.currentFilter(), QString());
    QCOMPARE(f->module.IBContacts.selectSql(), TDModule::contactsSelectSql);
    QCOMPARE(f->listedNames(), wholeGroup);
    const QList<FilterMenuItem> items = f->commands.PMFilterPopup();
    QVERIFY(!item(items, "FI_Break"));
    QVERIFY(!item(items, "FI_3")->checked);
    QVERIFY(f->dialogs.shown.isEmpty());
  }

  // FilterClick lets the DatabaseError escape rather than showing a dialog. It leaves the contact
  // list closed and no filter recorded, while still offering FI_Break to reopen the list.
  void aSavedFilterTheDatabaseRejectsIsReportedAndCanBeRemoved() {
    twoGroups();
    f->addSavedFilter(4, "broken", "(NOSUCH = '1')");
    f->reload(1);
    QVERIFY(f->commands.applyBuilt("(NAME = 'Ivan')"));
    QString text;
    try {
      f->commands.FilterClick(4);
    } catch (const DatabaseError &e) {
      text = e.text();
    }
    QVERIFY2(text.contains("NOSUCH"), qPrintable(text)); // the database's own message
    QVERIFY(f->dialogs.shown.isEmpty());                 // the general error report shows it
    QVERIFY(!f->module.IBContacts.isOpen());
    QCOMPARE(f->selection.currentFilter(), QString());
    const QList<FilterMenuItem> items = f->commands.PMFilterPopup();
    QVERIFY(item(items, "FI_Break"));
    QVERIFY(!item(items, "FI_4")->checked);

    // Removing the filter reopens the closed contact list with the plain query.
    f->commands.BreakFiltClick();
    QVERIFY(f->module.IBContacts.isOpen());
    QCOMPARE(f->listedNames(), wholeGroup);
  }

  // Each condition would break out of the parentheses around it, comment out the group clause,
  // leave a literal open, or use a q-quoted literal.
  void aSavedFilterThatWouldLeaveTheGroupIsRefused_data() {
    QTest::addColumn<QString>("condition");
    QTest::newRow("closes the parenthesis around it") << "NAME = 'Anna') OR (1 = 1";
    QTest::newRow("comment hiding the group") << "1 = 1) --";
    QTest::newRow("open literal") << "NAME = 'Anna";
    QTest::newRow("Q literal") << "NAME = q'{Anna}'";
  }
  void aSavedFilterThatWouldLeaveTheGroupIsRefused() {
    QFETCH(QString, condition);
    twoGroups();
    f->addSavedFilter(5, "stored elsewhere", condition);
    f->reload(1);
    QVERIFY(f->commands.applyBuilt("(NAME = 'Ivan')"));
    // The check throws before any query runs, so the listing and the filter in force remain
    // Ivan's.
    QVERIFY_THROWS_EXCEPTION(FilterConditionError, f->commands.FilterClick(5));
    QCOMPARE(f->listedNames(), QStringList({"Ivan"}));
    QCOMPARE(f->selection.currentFilter(), "(NAME = 'Ivan')");
    // Nor does such a text reach the dispatch's query.
    f->selection.setCurrentFilter(condition);
    QVERIFY_THROWS_EXCEPTION(FilterConditionError, f->selection.recipientQuery("NAME"));
  }

  void renamingAndDeletingKeepTheFilterInForce() {
    twoGroups();
    const QString condition = "(NAME = 'Anna') OR (NAME = 'Boris')";
    f->addSavedFilter(3, "Anna or Boris", condition);
    f->reload(1);
    f->commands.FilterClick(3);

    // Renaming through the list: the name dialog for an edit, FILT kept.
    QVERIFY(f->module.IBFilter.locate("ID", 3));
    f->nameAnswers << QString("A or B");
    f->module.IBFilter.edit();
    QCOMPARE(f->dialogEvents, QStringList({"edit"}));
    QCOMPARE(f->savedFilters().value(0), QVariantList({3, "A or B", condition}));
    QCOMPARE(item(f->commands.PMFilterPopup(), "FI_3")->caption, "A or B");

    // Deleting asks first; Cancel keeps the row.
    f->questions.answers << false << true;
    QVERIFY_THROWS_EXCEPTION(SilentAbort, f->module.IBFilter.remove());
    QCOMPARE(f->savedFilters().size(), 1);
    f->module.IBFilter.remove();
    QVERIFY(f->savedFilters().isEmpty());
    using Question = RecordQuestions::Question;
    QCOMPARE(f->questions.asked, QList<Question>({Question::DeleteFilter, Question::DeleteFilter}));
    QVERIFY(f->dialogs.shown.isEmpty());

    // Neither touched the contact list or the filter in force.
    QCOMPARE(f->listedNames(), QStringList({"Anna", "Boris"}));
    QCOMPARE(f->selection.currentFilter(), condition);
    QCOMPARE(itemNames(f->commands.PMFilterPopup()),
             QStringList({"FI_Space", "FI_Birth", "FI_Break", "FI_Edit"}));

    // A menu opened before the delete: choosing the gone filter says so and changes nothing.
    f->dialogs.shown.clear();
    f->commands.FilterClick(3);
    QCOMPARE(f->dialogs.messageTexts(), QStringList({f->texts().stFilterGone}));
    QCOMPARE(f->selection.currentFilter(), condition);
    QCOMPARE(f->listedNames(), QStringList({"Anna", "Boris"}));
  }
};

QTEST_GUILESS_MAIN(TestFilters)
#include "test_select_filters.moc"
