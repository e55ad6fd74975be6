// The run journal behind every dispatch: each recipient committed in flight before its
// message leaves and with its outcome before its line shows; continuing a run sends only to
// the recipients never tried; the unknown ones as the operator decides; sending again to the
// refused; the recovery of runs whose program died; a database made before the journal.
// Against a fresh database and the local gateway, which records every request.
#include "DispatchFixture.h"
#include "GatewayFolder.h"
#include "GatewayRunCase.h"
#include "JournalReads.h"
#include "LocalGateway.h"

#include "data/DatabaseCreator.h"
#include "data/SchemaUpgrade.h"
#include "dispatch/DispatchRun.h"
#include "dispatch/GatewayChannel.h"
#include "dispatch/journal/JournalQuery.h"
#include "dispatch/journal/RunJournal.h"
#include "dispatch/journal/RunRecorder.h"

#include <QtTest>

#include <mutex>

using namespace dispatch_test;
using journal::ItemState;
using journal::UnknownChoice;

Q_DECLARE_METATYPE(UnknownChoice)

namespace {

const QDateTime stamp(QDate(2026, 3, 14), QTime(15, 9, 26));
// Short limits, so that a silent gateway costs a fraction of a second.
const gateway::HttpTimeouts shortLimits{std::chrono::milliseconds(500), std::chrono::milliseconds(300)};

constexpr int Waiting = int(ItemState::Waiting), InFlight = int(ItemState::InFlight),
              Accepted = int(ItemState::Accepted), Refused = int(ItemState::Refused),
              Unknown = int(ItemState::Unknown), Skipped = int(ItemState::Skipped);

// The answer of an accepting gateway: the contact's key (the phone's last digits) as number.
CannedAnswer acceptByPhone(const ReceivedRequest &r) {
  return accepted({element(r.body, "PhoneNumber").right(4).toInt(), 0, 1});
}

} // namespace

class TestDispatchJournal : public QObject, GatewayRunCase {
  Q_OBJECT

  // Five contacts of group 1, keys 1..5, phones ending in their key.
  void addContacts() {
    data_->addGroup(1);
    data_->addContacts(1, 1, 5);
  }
  QList<int> requestedContacts() const {
    QList<int> ids;
    for (const ReceivedRequest &r : gateway_->requests())
      ids << element(r.body, "PhoneNumber").right(4).toInt();
    return ids;
  }
  void perform(const RunRequest &request = {}) {
    run_->setRequest(request);
    run_->perform();
  }
  void continueRun(qint32 run, UnknownChoice choice = UnknownChoice::Leave) {
    perform({RunRequest::Kind::Continue, run, choice});
  }

private slots:
  void initTestCase() { dispatch_test::keepTrafficLocal(); }

  void init() {
    makeParts();
    gateway_->setResponder(acceptByPhone);
    // One message at a time: the cases act at a chosen recipient (test_dispatch_inflight
    // covers many in the air).
    data_->setLimits(1);
    window_->inputs.scope = groupScope(1);
    run_ = std::make_unique<DispatchRun>(
        data_->db, *window_,
        DispatchChannels{[] { return std::make_unique<GatewayChannel>(shortLimits); }, {}, {}});
    run_->setClock([] { return stamp; });
  }

  void cleanup() { dropParts(); }

  // The run, its recipients with their outcomes, and the live counts.
  void aRunIsRecorded() {
    addContacts();
    gateway_->setResponder([](const ReceivedRequest &r) {
      return element(r.body, "PhoneNumber").endsWith("3") ? fault("Refused") : acceptByPhone(r);
    });
    perform();
    const qint32 id = run_->lastRun();
    QVERIFY(id > 0);
    const RunSummary summary = JournalQuery(data_->db).summary(id);
    QCOMPARE(summary.run.state, journal::RunState::Finished);
    QCOMPARE(summary.run.channel, dispatch_channel::Gateway);
    QCOMPARE(summary.run.templateText, QStringLiteral("Hi [NAM]"));
    QVERIFY(summary.run.scope.group);
    QCOMPARE(summary.run.scope.groupId.toInt(), 1);
    QCOMPARE(summary.run.started, stamp);
    QCOMPARE(summary.run.ended, stamp);
    QCOMPARE(summary.recipients(), 5);
    QCOMPARE(summary.accepted(), 4);
    QCOMPARE(summary.count(ItemState::Refused), 1);
    const QList<JournalItem> items = JournalQuery(data_->db).items(id);
    QCOMPARE(items.size(), 5);
    QCOMPARE(items[0].phone, DispatchDatabase::phoneOf(1));
    QCOMPARE(items[0].messageId, QVariant(1));
    QCOMPARE(items[0].parts, 1);
    QCOMPARE(items[0].stamp, stamp);
    QCOMPARE(items[2].state, ItemState::Refused);
    QCOMPARE(items[2].error, 1000);
    QVERIFY(items[2].messageId.isNull());
    const RunCounts counts = window_->counts();
    QCOMPARE((QList<int>{counts.accepted, counts.refused, counts.waiting}), (QList<int>{4, 1, 0}));
  }

  // While its request is at the gateway a recipient is committed in flight, its contact row
  // untouched since the reset; when its line shows, its outcome is committed.
  void inFlightBeforeTheMessageLeaves() {
    addContacts();
    std::mutex mutex;
    QList<QVariant> seenAtGateway, sendAtGateway;
    gateway_->setResponder([&](const ReceivedRequest &r) {
      const int contact = element(r.body, "PhoneNumber").right(4).toInt();
      const QVariant state = itemState(data_->db, run_->lastRun(), contact);
      const QVariant send = data_->status(contact).first();
      std::lock_guard lock(mutex);
      seenAtGateway << state;
      sendAtGateway << send;
      return acceptByPhone(r);
    });
    QList<QVariant> seenWithLine;
    window_->onLine = [&](int i) { seenWithLine << itemState(data_->db, run_->lastRun(), i + 1); };
    perform();
    QCOMPARE(seenAtGateway, QList<QVariant>(5, InFlight));
    QCOMPARE(sendAtGateway, QList<QVariant>(5, 2));
    QCOMPARE(seenWithLine, QList<QVariant>(5, Accepted));
  }

  // Stopped after two recipients, then continued: only the three never tried are sent, and
  // the run ends finished with everyone accepted once.
  void stopThenContinue() {
    addContacts();
    window_->onLine = [&](int i) {
      if (i == 1)
        run_->requestStop();
    };
    perform();
    const qint32 id = run_->lastRun();
    QCOMPARE(runState(data_->db, id), int(journal::RunState::Stopped));
    QCOMPARE(JournalQuery(data_->db).untried(id), 3);
    window_->onLine = nullptr;
    gateway_->clearRequests();
    window_->inputs.templateText = QStringLiteral("another template, not this run's");
    continueRun(id);
    QCOMPARE(requestedContacts(), (QList<int>{3, 4, 5}));
    QVERIFY(window_->lines().last().contains(QStringLiteral(u"Hi Name5")));
    QCOMPARE(run_->lastRun(), id);
    QCOMPARE(runState(data_->db, id), int(journal::RunState::Finished));
    QCOMPARE(itemStates(data_->db, id),
             (QMap<int, int>{{1, Accepted}, {2, Accepted}, {3, Accepted}, {4, Accepted}, {5, Accepted}}));
    const RunCounts counts = window_->counts();
    QCOMPARE((QList<int>{counts.accepted, counts.refused, counts.waiting}), (QList<int>{5, 0, 0}));
    for (int contact = 1; contact <= 5; ++contact)
      QCOMPARE(data_->status(contact).first(), QVariant(1));
  }

  // Continuing an old run leaves out the contacts a later run has reached.
  void continueLeavesOutLaterRuns() {
    addContacts();
    window_->onLine = [&](int) { run_->requestStop(); };
    perform();
    const qint32 old = run_->lastRun();
    window_->onLine = nullptr;
    perform(); // a new run to the whole group
    gateway_->clearRequests();
    continueRun(old);
    QVERIFY(gateway_->requests().isEmpty());
    QCOMPARE(itemStates(data_->db, old),
             (QMap<int, int>{{1, Accepted}, {2, Skipped}, {3, Skipped}, {4, Skipped}, {5, Skipped}}));
  }

  // A finished run's refused recipients are sent again as a new run, once.
  void sendAgainToTheRefused() {
    addContacts();
    gateway_->setResponder([](const ReceivedRequest &r) {
      const QString phone = element(r.body, "PhoneNumber");
      return phone.endsWith("2") || phone.endsWith("4") ? fault("Busy") : acceptByPhone(r);
    });
    perform();
    const qint32 first = run_->lastRun();
    QCOMPARE(JournalQuery(data_->db).refused(first), 2);
    gateway_->setResponder(acceptByPhone);
    gateway_->clearRequests();
    perform({RunRequest::Kind::RetryRefused, first, UnknownChoice::Leave});
    const qint32 retry = run_->lastRun();
    QVERIFY(retry > first);
    QCOMPARE(requestedContacts(), (QList<int>{2, 4}));
    QCOMPARE(JournalQuery(data_->db).summary(retry).run.parent, QVariant(first));
    QCOMPARE(JournalQuery(data_->db).summary(retry).run.templateText, QStringLiteral("Hi [NAM]"));
    QCOMPARE(JournalQuery(data_->db).refused(first), 0);
    // Asked again, there is nobody left to send to.
    gateway_->clearRequests();
    perform({RunRequest::Kind::RetryRefused, first, UnknownChoice::Leave});
    QVERIFY(gateway_->requests().isEmpty());
    QVERIFY(window_->events().contains(QStringLiteral("started 0")));
  }

  // The gateway stops answering at the third recipient: its message may have gone out, so
  // it is unknown; the run ends there and the rest wait. Continuing, the operator decides.
  void unknownAsTheOperatorDecides_data() {
    QTest::addColumn<UnknownChoice>("choice");
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<int>("third"); // its journal state afterwards
    QTest::addColumn<QVariant>("thirdSend");
    QTest::newRow("send again") << UnknownChoice::SendAgain << QList<int>{3, 4, 5} << Accepted << QVariant(1);
    QTest::newRow("count as sent") << UnknownChoice::CountSent << QList<int>{4, 5} << Accepted << QVariant(1);
    QTest::newRow("leave them") << UnknownChoice::Leave << QList<int>{4, 5} << Unknown << QVariant(2);
  }
  void unknownAsTheOperatorDecides() {
    QFETCH(UnknownChoice, choice);
    QFETCH(QList<int>, sent);
    QFETCH(int, third);
    QFETCH(QVariant, thirdSend);
    addContacts();
    gateway_->setResponder([](const ReceivedRequest &r) {
      if (element(r.body, "PhoneNumber").endsWith("3"))
        return CannedAnswer{200, "OK", "text/xml", {}, true}; // silent
      return acceptByPhone(r);
    });
    perform();
    const qint32 id = run_->lastRun();
    QVERIFY(!window_->end()->channelLost.isEmpty());
    QCOMPARE(window_->lines().size(), 3);
    QCOMPARE(data_->status(3).mid(3), (QVariantList{0, 1000, QVariant()}));
    QCOMPARE(runState(data_->db, id), int(journal::RunState::Failed));
    QCOMPARE(itemStates(data_->db, id),
             (QMap<int, int>{{1, Accepted}, {2, Accepted}, {3, Unknown}, {4, Waiting}, {5, Waiting}}));
    const QList<JournalItem> unknown = JournalQuery(data_->db).unknownItems(id);
    QCOMPARE(unknown.size(), 1);
    QCOMPARE(unknown.first().phone, DispatchDatabase::phoneOf(3));

    gateway_->setResponder(acceptByPhone);
    gateway_->clearRequests();
    continueRun(id, choice);
    QCOMPARE(requestedContacts(), sent);
    QCOMPARE(itemState(data_->db, id, 3), QVariant(third));
    QCOMPARE(data_->status(3).first(), thirdSend);
    QCOMPARE(runState(data_->db, id), int(journal::RunState::Finished));
  }

  // A gateway nobody can reach: nothing went out, so nobody is refused or unknown; every
  // recipient waits for the run to be continued.
  void unreachableGatewayLeavesEveryoneWaiting() {
    addContacts();
    const RefusingPort nobody;
    pointAt(*folder_, nobody.url());
    perform();
    const qint32 id = run_->lastRun();
    QVERIFY(window_->lines().isEmpty());
    QVERIFY(!window_->end()->channelLost.isEmpty());
    QCOMPARE(runState(data_->db, id), int(journal::RunState::Failed));
    QCOMPARE(JournalQuery(data_->db).untried(id), 5);
    pointAt(*folder_, gateway_->url());
    continueRun(id);
    QCOMPARE(requestedContacts(), (QList<int>{1, 2, 3, 4, 5}));
  }

  // The window gone while the first batch was about to leave (its account could not be
  // read): the batch was marked in flight but nothing left, so everyone still waits.
  void windowGoneBeforeTheBatchLeft() {
    addContacts();
    data_->setLimits(16);
    window_->onRecipientRead = [] { throw AppError(QStringLiteral("The window is gone")); };
    QVERIFY_THROWS_EXCEPTION(AppError, perform());
    QVERIFY(gateway_->requests().isEmpty());
    const qint32 id = run_->lastRun();
    QCOMPARE(runState(data_->db, id), int(journal::RunState::Failed));
    QCOMPARE(itemStates(data_->db, id),
             (QMap<int, int>{{1, Waiting}, {2, Waiting}, {3, Waiting}, {4, Waiting}, {5, Waiting}}));
  }

  // A database error on a recipient's outcome: its message went out, but what became of it
  // could not be recorded, so it is unknown; the rest wait.
  void databaseErrorLeavesTheRecipientUnknown() {
    addContacts();
    Transaction locker(data_->db, Transaction::Ending::Rollback);
    Query lock(locker, QStringLiteral("UPDATE CONTACTS SET NAME = NAME WHERE ID = 2"));
    window_->onLine = [&](int i) {
      if (i == 0)
        lock.execute();
    };
    QVERIFY_THROWS_EXCEPTION(DatabaseError, perform());
    locker.rollback();
    const qint32 id = run_->lastRun();
    QCOMPARE(runState(data_->db, id), int(journal::RunState::Failed));
    QCOMPARE(itemStates(data_->db, id),
             (QMap<int, int>{{1, Accepted}, {2, Unknown}, {3, Waiting}, {4, Waiting}, {5, Waiting}}));
  }

  // A run marked running whose program died (its connection is gone) becomes interrupted,
  // its recipient in flight unknown; a run whose program is alive is left alone and cannot be
  // taken up.
  void recovery() {
    addContacts();
    JournalRun description;
    description.started = stamp;
    auto begun = [&](Attachment &program) {
      const qint32 id = RunJournal(program).begin(
          description, RecipientQuery(RecipientScope{}, QStringLiteral("ID IN (1, 2)")));
      RunRecorder recorder(program, DispatchChannel::Kind::Gateway, id);
      recorder.markInFlight(1, DispatchDatabase::phoneOf(1), stamp);
      recorder.commit();
      return id;
    };
    Attachment dying, living;
    dying.open(data_->database.path());
    living.open(data_->database.path());
    const qint32 dead = begun(dying);
    const qint32 live = begun(living);
    dying.close(); // the program dies here: no end recorded

    RunJournal journal(data_->db);
    QCOMPARE(journal.recoverInterrupted(stamp), 1);
    QCOMPARE(runState(data_->db, dead), int(journal::RunState::Interrupted));
    QCOMPARE(itemStates(data_->db, dead), (QMap<int, int>{{1, Unknown}, {2, Waiting}}));
    QCOMPARE(runState(data_->db, live), int(journal::RunState::Running));
    QCOMPARE(itemStates(data_->db, live), (QMap<int, int>{{1, InFlight}, {2, Waiting}}));
    QVERIFY_THROWS_EXCEPTION(JournalError, journal.resume(live, UnknownChoice::Leave, stamp));
    // Its own program's view: running, and alive.
    QCOMPARE(RunJournal(living).recoverInterrupted(stamp), 0);
  }

  // A database made before the journal gets its tables once, and a run then works.
  void olderDatabaseGetsTheJournal() {
    for (const char *drop :
         {"DROP TABLE DISPATCH_ITEMS", "DROP TABLE DISPATCH_RUNS", "DROP SEQUENCE GEN_DISPATCH_RUNS_ID"})
      data_->exec(QString::fromLatin1(drop));
    QCOMPARE(SchemaUpgrade::missingStatements(data_->db).size(), 4);
    QCOMPARE(SchemaUpgrade::apply(data_->db), 4);
    QCOMPARE(SchemaUpgrade::apply(data_->db), 0);
    addContacts();
    perform();
    QCOMPARE(JournalQuery(data_->db).summary(run_->lastRun()).accepted(), 5);
  }
};

QTEST_GUILESS_MAIN(TestDispatchJournal)
#include "test_dispatch_journal.moc"
