// The contacts page tells when a number is not valid for the default country: a warning
// beside the dialog's phone field and a mark in the grid. The number is stored as typed.
#include "ContactsFixture.h"

#include "data/DataSetModel.h"
#include "gui/contacts/ContactGrid.h"
#include "gui/contacts/TFAddContact.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Each test function runs with a fresh fixture built on a database object that is created once for
// the whole test case, so setCountry must run before the data a test adds is loaded.
class TestContactsNumbers : public QObject {
  Q_OBJECT

  std::unique_ptr<TestDatabase> db;
  std::unique_ptr<ContactsFixture> f;

  // Writes the country to RB_OPTIONS, then refreshes the options dataset before reloading, so the
  // reloaded pages read the new country rather than the cached one.
  void setCountry(const QString &region) {
    f->execute(QStringLiteral("UPDATE RB_OPTIONS SET COUNTRY = :C"), {{"C", region}});
    f->module->IBOptions.refresh(); // as the settings sub-page leaves it
    f->reload();
  }

private slots:
  void initTestCase() { db = std::make_unique<TestDatabase>(); }
  void init() { f = std::make_unique<ContactsFixture>(*db); }
  void cleanup() { f.reset(); }
  void cleanupTestCase() { db.reset(); }

  // Each row gives a country, the text typed into the phone field, and whether the warning should
  // show; "8 900 123-45-67" passes for RU but is warned for US.
  void dialogWarnsAndStores_data() {
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("warned");
    QTest::newRow("RU national") << "RU" << "8 900 123-45-67" << false;
    QTest::newRow("RU too short") << "RU" << "8 900 123" << true;
    QTest::newRow("RU letters") << "RU" << "call me" << true;
    QTest::newRow("RU empty") << "RU" << "" << false;
    QTest::newRow("US national") << "US" << "(201) 555-0123" << false;
    QTest::newRow("US: a Russian national number") << "US" << "8 900 123-45-67" << true;
  }
  void dialogWarnsAndStores() {
    QFETCH(QString, region);
    QFETCH(QString, typed);
    QFETCH(bool, warned);
    setCountry(region);
    const int group = f->addGroup("G");
    // The contact starts with a number valid in every row's country, which is why the warning must
    // be hidden when the dialog opens.
    const int id = f->addContact(group, "Ann", "+79001234567");
    f->reload();
    f->focusContacts();
    bool shownAtStart = true, shownTyped = false;
    QString warning;
    // The callback is registered before the edit action fires and runs inside that trigger,
    // recording the warning's visibility before and after typing, then saving.
    ContactsFixture::whenDialogOpens([&](TFParentAdd &d) {
      auto &c = *qobject_cast<TFAddContact *>(&d);
      shownAtStart = c.lbPhoneWarning->isVisible();
      // Clearing first makes the typed text replace the stored number instead of being appended to
      // it.
      c.mkePhone->clear();
      ContactsFixture::typeText(c.mkePhone, typed);
      shownTyped = c.lbPhoneWarning->isVisible();
      warning = c.lbPhoneWarning->text();
      d.butOK->click();
    });
    f->window->ActEdit->trigger();
    QVERIFY(!shownAtStart);
    QCOMPARE(shownTyped, warned);
    // The warning must name the country code, e.g. "US".
    if (warned)
      QVERIFY2(warning.contains(region), qPrintable(warning));
    // Never refused: the number is stored as typed.
    const QVariant stored = f->scalar("SELECT PHONE FROM CONTACTS WHERE ID = :ID", {{"ID", id}});
    QCOMPARE(stored.toString(), typed);
    // No message box means the save was not refused despite the warning.
    QVERIFY(f->dialogs.messageTexts().isEmpty());
  }

  void gridMarksInvalidNumbers() {
    setCountry(QStringLiteral("RU"));
    const int group = f->addGroup("G");
    f->addContact(group, "Valid", "8 900 123-45-67");
    f->addContact(group, "Short", "8 900 12");
    f->addContact(group, "Empty", "");
    f->reload();
    f->selectGroup(group);
    DataSetModel *model = f->controller().contactsModel();
    QHash<QString, QString> shown;
    // Maps each contact's name to the phone text the grid model shows.
    for (int row = 0; row < model->rowCount(); ++row)
      shown.insert(model->data(model->index(row, model->columnOf("NAME"))).toString(),
                   model->data(model->index(row, model->columnOf("PHONE"))).toString());
    QCOMPARE(shown.value("Valid"), QStringLiteral("8 900 123-45-67"));
    // An invalid number is shown with the mark appended; an empty one gets no mark.
    QCOMPARE(shown.value("Short"), QStringLiteral("8 900 12") + contact_grid::invalidPhoneMark);
    QCOMPARE(shown.value("Empty"), QString());
    // The same number is valid where 8 is no trunk prefix: the grid follows the setting.
    setCountry(QStringLiteral("DE"));
    // Reselecting the group makes the model redo the display under the new country.
    f->selectGroup(group);
    for (int row = 0; row < model->rowCount(); ++row)
      if (model->data(model->index(row, model->columnOf("NAME"))).toString() == QLatin1String("Valid"))
        QCOMPARE(model->data(model->index(row, model->columnOf("PHONE"))).toString(),
                 QStringLiteral("8 900 123-45-67"));
  }
};

QTEST_MAIN(TestContactsNumbers)
#include "test_contacts_numbers.moc"
