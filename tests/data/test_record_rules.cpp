// The row rules of the editable data sets against a real embedded database, without any
// window: which event opens a row's dialog, which question each delete asks first (a group
// with contacts is asked about twice), what a refusal keeps, and which deletes are committed
// at once. The questions are answered by a script; their wording is the window side's.
#include "support/ContactTable.h"
#include "support/ScriptedQuestions.h"
#include "support/TestDatabase.h"

#include "common/Error.h"
#include "data/TDModule.h"
#include "data/contacts/RecordRules.h"

#include <QQueue>
#include <QTest>

namespace {

using Question = RecordQuestions::Question;
using record_rules::RowEvent;

struct DialogOpened {
  const DataSet *dataSet;
  RowEvent event;
  bool operator==(const DialogOpened &) const = default;
};

} // namespace

Q_DECLARE_METATYPE(Question)

class TestRecordRules : public QObject {
  Q_OBJECT

  std::unique_ptr<TestDatabase> db;
  std::unique_ptr<TDModule> m;
  std::unique_ptr<ContactTable> table;
  ScriptedQuestions questions;
  QList<DialogOpened> opened;

  DataSet &dataSetNamed(const QString &name) {
    return name == "IBGroups"     ? m->IBGroups
           : name == "IBContacts" ? m->IBContacts
           : name == "IBTemplate" ? m->IBTemplate
                                  : m->IBFilter;
  }
  // One stored row in each editable data set, the group holding the contact.
  void oneRowEach() {
    const int group = table->addGroup("G");
    table->addContact(group, {{"NAME", "Ann"}});
    table->execute("INSERT INTO TEMPLATE (ID, NAME, FTEXT) VALUES (1, 'T', 'text')");
    table->execute("INSERT INTO LISTFILT (ID, NAME, FILT) VALUES (1, 'F', 'NAME = ''Ann''')");
    m->openAt(db->path());
  }

private slots:
  void initTestCase() { db = std::make_unique<TestDatabase>(); }
  void init() {
    m = std::make_unique<TDModule>();
    m->openAt(db->path());
    table = std::make_unique<ContactTable>(m->KyvBase);
    for (const char *sql :
         {"DELETE FROM CONTACTS", "DELETE FROM LISTGROUPS", "DELETE FROM TEMPLATE", "DELETE FROM LISTFILT"})
      table->execute(sql);
    m->openAt(db->path());
    questions.answers.clear();
    questions.asked.clear();
    opened.clear();
    record_rules::install(
        *m,
        [this](DataSet &ds, RowEvent event) {
          opened.append({&ds, event});
          ds.cancel();
        },
        questions);
  }
  void cleanup() {
    record_rules::uninstall(*m);
    table.reset();
    m.reset();
  }
  void cleanupTestCase() { db.reset(); }

  void insertAndEditOpenTheRowsDialog_data() {
    QTest::addColumn<QString>("dataSet");
    for (const char *name : {"IBGroups", "IBContacts", "IBTemplate", "IBFilter"})
      QTest::newRow(name) << QString(name);
  }
  void insertAndEditOpenTheRowsDialog() {
    QFETCH(QString, dataSet);
    oneRowEach();
    DataSet &ds = dataSetNamed(dataSet);
    ds.append();
    ds.edit();
    QCOMPARE(opened, (QList<DialogOpened>{{&ds, RowEvent::Insert}, {&ds, RowEvent::Edit}}));
    QCOMPARE(ds.state(), DataSet::State::Browse); // the dialog cancelled both
  }

  void eachDeleteAsksItsQuestion_data() {
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<Question>("question");
    QTest::addColumn<bool>("committedAtOnce");
    QTest::newRow("contact") << "IBContacts" << Question::DeleteContact << true;
    QTest::newRow("template") << "IBTemplate" << Question::DeleteTemplate << false;
    QTest::newRow("filter") << "IBFilter" << Question::DeleteFilter << false;
  }
  // No keeps the row without a word; yes deletes it, contacts committed at once.
  void eachDeleteAsksItsQuestion() {
    QFETCH(QString, dataSet);
    QFETCH(Question, question);
    QFETCH(bool, committedAtOnce);
    oneRowEach();
    DataSet &ds = dataSetNamed(dataSet);
    const QString tableName = dataSet == "IBContacts"   ? "CONTACTS"
                              : dataSet == "IBTemplate" ? "TEMPLATE"
                                                        : "LISTFILT";
    questions.answers << false << true;
    QVERIFY_THROWS_EXCEPTION(SilentAbort, ds.remove());
    QCOMPARE(ds.rowCount(), 1);
    ds.remove();
    QCOMPARE(ds.rowCount(), 0);
    QCOMPARE(questions.asked, QList<Question>({question, question}));
    // Another transaction sees the row gone only once it is committed.
    QCOMPARE(table->scalar("SELECT COUNT(*) FROM " + tableName).toInt(), committedAtOnce ? 0 : 1);
  }

  void groupDelete_data() {
    QTest::addColumn<int>("contacts");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("empty, yes") << 0 << QList<bool>{true} << true;
    QTest::newRow("empty, no") << 0 << QList<bool>{false} << false;
    QTest::newRow("with contacts, yes twice") << 2 << QList<bool>{true, true} << true;
    QTest::newRow("with contacts, no at the second") << 2 << QList<bool>{true, false} << false;
    QTest::newRow("with contacts, no at the first") << 2 << QList<bool>{false} << false;
  }
  // The second question comes only for a group that still has contacts.
  void groupDelete() {
    QFETCH(int, contacts);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, deleted);
    const int group = table->addGroup("Doomed");
    for (int i = 0; i < contacts; ++i)
      table->addContact(group, {{"NAME", QStringLiteral("C%1").arg(i)}});
    m->openAt(db->path());
    questions.answers.append(answers);
    try {
      m->IBGroups.remove();
      QVERIFY(deleted);
    } catch (const SilentAbort &) {
      QVERIFY(!deleted);
    }
    QList<Question> expected{Question::DeleteGroup};
    if (answers.size() == 2)
      expected << Question::DeleteGroupWithContacts;
    QCOMPARE(questions.asked, expected);
    QCOMPARE(table->scalar("SELECT COUNT(*) FROM LISTGROUPS").toInt(), deleted ? 0 : 1);
  }

  // Once uninstalled, nothing asks and nothing opens.
  void uninstallRemovesTheRules() {
    oneRowEach();
    record_rules::uninstall(*m);
    m->IBTemplate.append();
    QCOMPARE(m->IBTemplate.state(), DataSet::State::Insert);
    m->IBTemplate.cancel();
    m->IBFilter.remove();
    QVERIFY(opened.isEmpty());
    QVERIFY(questions.asked.isEmpty());
  }
};

QTEST_MAIN(TestRecordRules)
#include "test_record_rules.moc"
