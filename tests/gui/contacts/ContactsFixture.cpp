/*
 * Builds the contacts page for a test: shipped files copied, the chosen language written to
 * kyv.ini, the database opened and emptied to its seed rows, then the row dialogs and main window
 * built over the fixture's own dialogs and language. Helpers run statements through ContactTable
 * on the module's KyvBase, take new keys from database generators, refresh the group and contact
 * data sets, and move the focus between grids. Destruction runs in reverse order of construction.
 */
#include "ContactsFixture.h"

#include "common/LangConstants.h"
#include "data/Query.h"
#include "gui/contacts/ContactsPage.h"
#include "support/ContactTable.h"
#include "support/ModalAnswer.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QTimer>

ContactsFixture::ContactsFixture(const TestDatabase &db, const QString &lang) {
  folder.copyShippedFiles();
  // kyv.ini and the reload come before TFMain is built, so the window applies the language named
  // here.
  folder.writeText("kyv.ini", "[params]\r\nLang=" + lang + "\r\n");
  reloadLangFiles();
  module = std::make_unique<TDModule>();
  module->openAt(db.path());
  // One database serves the whole run; every test starts from the seed rows alone.
  for (const char *sql :
       {"DELETE FROM DISPATCH_ITEMS", "DELETE FROM DISPATCH_RUNS", "DELETE FROM CONTACTS",
        "DELETE FROM LISTGROUPS", "DELETE FROM TEMPLATE", "DELETE FROM LISTFILT",
        "UPDATE RB_FIELDS SET FVISIBLE = 1", "UPDATE RB_FIELDS SET NAMEDS = 'NAME' WHERE ID = 2"})
    execute(sql);
  dbPath_ = db.path();
  // Opened again after the clean-up statements, so the data sets are read over the emptied tables.
  module->openAt(dbPath_);
  rowDialogs = std::make_unique<RowDialogs>(*module, dialogs, language);
  window = std::make_unique<TFMain>(dialogs, language, module.get(), rowDialogs.get());
  window->show();
  // The record actions follow the keyboard focus, which moves only in an active window.
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window.get()))
    qWarning("the main window did not become active");
}

ContactsFixture::~ContactsFixture() {
  // The window goes first, as it holds pointers to the module and the row dialogs.
  window.reset();
  rowDialogs.reset();
  module.reset();
}

ContactsController &ContactsFixture::controller() const {
  auto *c = window->findChild<ContactsController *>();
  if (!c)
    qFatal("the main window has no contacts page controller");
  return *c;
}

void ContactsFixture::execute(const QString &sql, const QVariantMap &params) {
  ContactTable(module->KyvBase).execute(sql, params);
}

QVariant ContactsFixture::scalar(const QString &sql, const QVariantMap &params) {
  return ContactTable(module->KyvBase).scalar(sql, params);
}

int ContactsFixture::addGroup(const QString &name, int contacts) {
  // GEN_ID with step 1 advances the generator and returns its new value, so each call gives a
  // fresh key.
  const int id = scalar("SELECT GEN_ID(GEN_LISTGROUPS_ID, 1) FROM RDB$DATABASE").toInt();
  execute("INSERT INTO LISTGROUPS (ID, NAME) VALUES (:ID, :NAME)", {{"ID", id}, {"NAME", name}});
  for (int i = 0; i < contacts; ++i)
    addContact(id, QStringLiteral("%1 %2").arg(name).arg(i + 1));
  reload();
  return id;
}

int ContactsFixture::addContact(int group, const QString &name, const QString &phone, const QVariant &send,
                                const QVariant &ferror) {
  const int id = scalar("SELECT GEN_ID(GEN_CONTACTS_ID, 1) FROM RDB$DATABASE").toInt();
  execute("INSERT INTO CONTACTS (ID, IDGROUP, NAME, PHONE, SEND, FERROR) VALUES (:ID, :G, :N, :P, :S, :E)",
          {{"ID", id},
           {"G", group},
           {"N", name},
           {"P", phone.isEmpty() ? QVariant() : phone},
           {"S", send},
           {"E", ferror}});
  return id;
}

void ContactsFixture::reload() {
  module->IBGroups.refresh();
  module->IBContacts.refresh();
}

void ContactsFixture::selectGroup(int id) {
  if (!module->IBGroups.locate("ID", id))
    qFatal("no group %d", id);
}

void ContactsFixture::restartWindow() {
  // The old window is destroyed before the module reopens, so it never sees the data sets being
  // read again.
  window.reset();
  module->openAt(dbPath_);
  window = std::make_unique<TFMain>(dialogs, language, module.get(), rowDialogs.get());
  window->show();
}

void ContactsFixture::focusGroups() {
  window->TS1->DBGridGroups->setFocus();
}

void ContactsFixture::focusContacts() {
  window->TS1->DBGridContacts->setFocus();
}

void ContactsFixture::whenDialogOpens(std::function<void(TFParentAdd &)> answer) {
  whenModalOpens<TFParentAdd>(std::move(answer), "an add or rename dialog");
}

void ContactsFixture::typeText(QWidget *widget, const QString &text) {
  // Each character is sent as one key click with Key_unknown and the character as its text, so
  // letters that have no key code, Cyrillic included, still reach the widget.
  for (QChar c : text)
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
