// The opt-out list from the contacts page: the grid's context menu puts the selected
// contacts' numbers on the list and takes them off, imports a list file and shows the list.
#include "ContactsFixture.h"

#include "gui/contacts/ContactsPage.h"
#include "numbers/OptOutList.h"

#include <QAction>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

class ContactsOptOutTest : public QObject {
  Q_OBJECT
  std::unique_ptr<TestDatabase> db;
  std::unique_ptr<ContactsFixture> f;

  QTableView *grid() const { return f->window->TS1->DBGridContacts; }
  QAction *action(const QString &name) const {
    for (QAction *a : grid()->actions())
      if (a->objectName() == name)
        return a;
    return nullptr;
  }
  QStringList listed() const {
    QStringList phones;
    for (const OptOutList::Entry &e : OptOutList::entries(f->module->KyvBase))
      phones << e.phone;
    return phones;
  }
  void selectRows(const QList<int> &rows) {
    QItemSelectionModel *selection = grid()->selectionModel();
    selection->clearSelection();
    for (int row : rows)
      selection->select(grid()->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }

private slots:
  void initTestCase() { db = std::make_unique<TestDatabase>(); }
  void init() {
    f = std::make_unique<ContactsFixture>(*db);
    f->execute("DELETE FROM OPT_OUTS");
    f->execute("UPDATE RB_OPTIONS SET COUNTRY = 'RU'");
    const int group = f->addGroup("Friends");
    f->addContact(group, "Ann", "8 916 123-45-01");
    f->addContact(group, "Bob", "+7 (916) 123-45-02");
    f->addContact(group, "Cid", "79161234503");
    f->reload();
    f->selectGroup(group);
  }
  void cleanup() { f.reset(); }
  void cleanupTestCase() { db.reset(); }

  // The menu's opt out and opt in act on the selected rows only, in the numbers' one form.
  void optOutAndInOnTheSelectedContacts() {
    QCOMPARE(grid()->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(grid()->model()->rowCount(), 3);
    selectRows({0, 2});
    action("actOptOut")->trigger();
    QCOMPARE(listed(), (QStringList{"79161234501", "79161234503"}));
    QCOMPARE(f->dialogs.shown.last().text, QStringLiteral(u"Добавлено в список отказов: 2"));
    selectRows({2});
    action("actOptIn")->trigger();
    QCOMPARE(listed(), QStringList{"79161234501"});
    QCOMPARE(f->dialogs.shown.last().text, QStringLiteral(u"Убрано из списка отказов: 1"));
  }

  // A CSV file's first column is imported, then the list's dialog shows every entry.
  void importAndView() {
    QTemporaryDir dir;
    const QString path = dir.filePath("stop.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("phone;name\r\n\"8 (916) 123-45-02\";Bob\r\n+7 916 555 00 11;Eve\r\n\r\n");
    file.close();
    f->dialogs.fileAnswers.enqueue(path);
    action("actImportOptOuts")->trigger();
    QCOMPARE(listed(), (QStringList{"79161234502", "79165550011"}));
    QCOMPARE(f->dialogs.shown.last().text, QStringLiteral(u"Номеров в файле: 2, добавлено в список отказов: 2"));
    action("actShowOptOuts")->trigger();
    auto *dialog = grid()->window()->findChild<QDialog *>("TFOptOuts");
    QVERIFY(dialog);
    auto *list = dialog->findChild<QTreeWidget *>("tvOptOuts");
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("79165550011"));
    dialog->close();
  }
};

QTEST_MAIN(ContactsOptOutTest)
#include "test_contacts_opt_out.moc"
