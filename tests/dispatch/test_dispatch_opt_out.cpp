// The opt-out list: numbers written any way people write them are one entry; a run, a
// continued run and a run the timer starts leave the numbers on it out, record them opted
// out and count them. Against a fresh database and the local gateway.
#include "DispatchFixture.h"
#include "GatewayRunCase.h"
#include "JournalReads.h"
#include "LocalGateway.h"

#include "dispatch/DispatchRun.h"
#include "dispatch/GatewayChannel.h"
#include "dispatch/journal/JournalQuery.h"
#include "numbers/OptOutList.h"

#include <QtTest>

using namespace dispatch_test;
using journal::ItemState;

namespace {

const QDateTime stamp(QDate(2026, 5, 6), QTime(12, 0));
constexpr int Accepted = int(ItemState::Accepted), OptedOut = int(ItemState::OptedOut);

CannedAnswer acceptByPhone(const ReceivedRequest &r) {
  return accepted({element(r.body, "PhoneNumber").right(1).toInt(), 0, 1});
}

// Contact keys 1..5 of group 1 with Russian mobile numbers in the forms people write them.
const QStringList writtenPhones{"+7 916 123-45-01", "8 (916) 123-45-02", "79161234503", "8-916-123-45-04",
                                "+79161234505"};

} // namespace

class TestDispatchOptOut : public QObject, GatewayRunCase {
  Q_OBJECT

  QList<int> requestedContacts() const {
    QList<int> ids;
    for (const ReceivedRequest &r : gateway_->requests())
      ids << element(r.body, "PhoneNumber").right(1).toInt();
    return ids;
  }
  void perform(const RunRequest &request = {}) {
    run_->setRequest(request);
    run_->perform();
  }
  void optOut(const QStringList &phones) { OptOutList::add(data_->db, phones, stamp); }

private slots:
  void initTestCase() { keepTrafficLocal(); }

  void init() {
    makeParts();
    gateway_->setResponder(acceptByPhone);
    data_->setLimits(1);
    data_->exec(QStringLiteral("UPDATE RB_OPTIONS SET COUNTRY = 'RU'"));
    data_->addGroup(1);
    for (int id = 1; id <= 5; ++id)
      data_->addContact(id, 1, writtenPhones[id - 1], QStringLiteral("Name%1").arg(id));
    window_->inputs.scope = groupScope(1);
    run_ = std::make_unique<DispatchRun>(
        data_->db, *window_, DispatchChannels{[] { return std::make_unique<GatewayChannel>(); }, {}, {}});
    run_->setClock([] { return stamp; });
  }

  void cleanup() { dropParts(); }

  // Numbers written in other forms meet on one key; what holds no digit is never a key.
  void keys_data() {
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("key");
    QTest::newRow("national with 8") << "8 900 123-45-67" << "79001234567";
    QTest::newRow("plus and brackets") << "+7 (900) 123 45 67" << "79001234567";
    QTest::newRow("seven and digits") << "79001234567" << "79001234567";
    QTest::newRow("ten digits") << "9001234567" << "79001234567";
    QTest::newRow("short code") << "0911" << "0911";
    QTest::newRow("no digit") << "STOP" << "";
  }
  void keys() {
    QFETCH(QString, written);
    QFETCH(QString, key);
    QCOMPARE(OptOutList::keyOf(written, PhoneNumbers(QStringLiteral("RU"))), key);
  }

  // An imported list: one number a line, or a CSV line's first column; headers and blank
  // lines fall away.
  void numbersOfAnImportedText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("one a line") << "89001234567\r\n+7 900 765-43-21\n\n" << QStringList{"89001234567", "+7 900 765-43-21"};
    QTest::newRow("csv with a header") << "phone;name\n\"+7 (900) 111-22-33\";Ann\n8900444556,Bob"
                                       << QStringList{"+7 (900) 111-22-33", "8900444556"};
    QTest::newRow("nothing") << " \n\n" << QStringList{};
  }
  void numbersOfAnImportedText() {
    QFETCH(QString, text);
    QFETCH(QStringList, numbers);
    QCOMPARE(OptOutList::numbersInText(text), numbers);
  }

  // On, again, off: the table holds each number once, by its key.
  void theListKeepsEachNumberOnce() {
    QCOMPARE(OptOutList::add(data_->db, {"8 900 123-45-67", "+79001234567", "0911", "-"}, stamp), 2);
    QCOMPARE(OptOutList::add(data_->db, {"79001234567"}, stamp.addDays(1)), 0);
    QList<OptOutList::Entry> entries = OptOutList::entries(data_->db);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[1].phone, QStringLiteral("79001234567"));
    QCOMPARE(entries[1].added, stamp);
    QVERIFY(OptOutList::load(data_->db).contains(QStringLiteral("8(900)1234567")));
    QCOMPARE(OptOutList::remove(data_->db, {"+7 900 123 45 67", "89009999999"}), 1);
    QVERIFY(!OptOutList::load(data_->db).contains(QStringLiteral("8(900)1234567")));
    QCOMPARE(OptOutList::entries(data_->db).size(), 1);
  }

  // A new run (the start button's and the timer's alike) sends to nobody on the list: they
  // are recorded opted out with a line of their own, counted, and their contact rows keep
  // the reset's "not sent".
  void aRunLeavesThemOut() {
    optOut({"+7 916 123 45 02", "89161234504"});
    perform();
    QCOMPARE(requestedContacts(), (QList<int>{1, 3, 5}));
    const qint32 id = run_->lastRun();
    QCOMPARE(itemStates(data_->db, id),
             (QMap<int, int>{{1, Accepted}, {2, OptedOut}, {3, Accepted}, {4, OptedOut}, {5, Accepted}}));
    const RunCounts counts = window_->counts();
    QCOMPARE((QList<int>{counts.accepted, counts.refused, counts.waiting, counts.optedOut}),
             (QList<int>{3, 0, 0, 2}));
    QCOMPARE(JournalQuery(data_->db).summary(id).count(ItemState::OptedOut), 2);
    QCOMPARE(window_->lines().size(), 5);
    QVERIFY(window_->lines()[1].contains(writtenPhones[1]));
    QVERIFY(!window_->lines()[1].contains(QStringLiteral("Hi Name2")));
    QCOMPARE(data_->status(2).first(), QVariant(2));
    QCOMPARE(data_->status(1).first(), QVariant(1));
  }

  // Stopped after the first recipient, then a number put on the list: continuing leaves it
  // out too, and the continued run's counts carry the opted out of both sessions.
  void continuingLeavesOutNumbersPutOnTheListSince() {
    optOut({"89161234502"});
    window_->onLine = [&](int i) {
      if (i == 0)
        run_->requestStop();
    };
    perform();
    const qint32 id = run_->lastRun();
    QCOMPARE(requestedContacts(), QList<int>{1});
    window_->onLine = nullptr;
    gateway_->clearRequests();
    optOut({"+7 916 123-45-04"});
    perform({RunRequest::Kind::Continue, id, journal::UnknownChoice::Leave});
    QCOMPARE(run_->lastRun(), id);
    QCOMPARE(itemStates(data_->db, id).value(4), OptedOut);
    QCOMPARE(requestedContacts(), (QList<int>{3, 5}));
    QCOMPARE(window_->counts().optedOut, 2);
    QCOMPARE(window_->counts().accepted, 3);
  }

  // Everyone opted out: the run ends finished with nothing sent.
  void everyoneOptedOut() {
    optOut(writtenPhones);
    perform();
    QVERIFY(gateway_->requests().isEmpty());
    QCOMPARE(runState(data_->db, run_->lastRun()), int(journal::RunState::Finished));
    QCOMPARE(window_->counts().optedOut, 5);
  }
};

QTEST_GUILESS_MAIN(TestDispatchOptOut)
#include "test_dispatch_opt_out.moc"
