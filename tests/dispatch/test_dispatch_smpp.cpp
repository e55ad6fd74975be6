// Runs over the SMPP account against the local SMSC: the outcomes and the SMSC's message ids
// in the contact rows and the journal, delivery receipts settling recipients during the run,
// after it through the receipt watch, and after a restart through the refresh; a connection
// the SMSC drops in the middle of a run; the test message. Against a fresh database.
#include "DispatchFixture.h"
#include "JournalReads.h"

#include "dispatch/DispatchRun.h"
#include "dispatch/ReceiptWatch.h"
#include "dispatch/SmppChannel.h"
#include "dispatch/TRefreshThread.h"
#include "dispatch/TestMessage.h"
#include "dispatch/journal/JournalQuery.h"
#include "support/LocalSmsc.h"
#include "support/SmppTestAccount.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace dispatch_test;
using journal::ItemState;

namespace {

constexpr int Accepted = int(ItemState::Accepted), Refused = int(ItemState::Refused),
              Unknown = int(ItemState::Unknown), Delivered = int(ItemState::Delivered),
              Undelivered = int(ItemState::Undelivered);

using States = QMap<int, int>;    // journal state by contact
using Sends = QMap<int, int>;     // SEND by contact
using Words = QMap<int, QString>; // RECEIPT by contact

QJsonObject account() {
  return smpp_test::withAccount();
}

// The standard channels, with an SMPP session that gives up reconnecting after two quick tries.
DispatchChannels quickToGiveUp() {
  DispatchChannels channels = DispatchChannels::standard();
  channels.smpp = [](const SmppSettings &settings) {
    SmppSessionTimings quick;
    quick.reconnect = {std::chrono::milliseconds(50), std::chrono::milliseconds(50)};
    return std::make_unique<SmppChannel>(settings, quick);
  };
  return channels;
}

// The options row names the local SMSC's account.
void useAccount(DispatchDatabase &data, const LocalSmsc &smsc, bool receipts, int window = 10) {
  data.exec(QStringLiteral("UPDATE RB_OPTIONS SET SMPPHOST = :H, SMPPPORT = :P, SMPPSYSID = 'brisk', "
                           "SMPPPASS = 'secret', SMPPBIND = 1, SMPPWINDOW = :W, SMPPREPORTS = :R"),
            {{"H", smsc.host()}, {"P", smsc.port()}, {"W", window}, {"R", receipts ? 1 : 0}});
}

// A column of the journal's items of run, by contact; NULL columns are left out.
QMap<int, QVariant> itemColumn(Attachment &db, int run, const QString &column) {
  Transaction tr(db, Transaction::Ending::Commit);
  Query q(tr, QStringLiteral("SELECT CONTACTID, %1 FROM DISPATCH_ITEMS WHERE RUNID = :R").arg(column));
  q.setParam(QStringLiteral("R"), run);
  q.open();
  QMap<int, QVariant> values;
  while (q.fetch())
    if (!q.value(1).isNull())
      values.insert(q.value(0).toInt(), q.value(1));
  return values;
}

Words receiptWords(Attachment &db, int run) {
  Words words;
  const QMap<int, QVariant> stored = itemColumn(db, run, QStringLiteral("RECEIPT"));
  for (auto it = stored.cbegin(); it != stored.cend(); ++it)
    words.insert(it.key(), it.value().toString());
  return words;
}

Sends sendsOf(DispatchDatabase &data, const QList<int> &contacts) {
  Sends s;
  for (int id : contacts)
    s.insert(id, data.status(id).value(0).toInt());
  return s;
}

// The message ids the SMSC answered, joined by commas per destination, in the order it got them.
QMap<QString, QString> idsByDestination(LocalSmsc &smsc) {
  QMap<QString, QStringList> ids;
  for (const QJsonObject &submit : smsc.received(QStringLiteral("submit_sm")))
    if (submit.contains(QStringLiteral("message_id")))
      ids[submit.value(QStringLiteral("destination_addr")).toString()]
          << submit.value(QStringLiteral("message_id")).toString();
  QMap<QString, QString> joined;
  for (auto it = ids.cbegin(); it != ids.cend(); ++it)
    joined.insert(it.key(), it.value().join(QLatin1Char(',')));
  return joined;
}

// How many submit_sm each destination got.
QMap<QString, int> submitsByDestination(LocalSmsc &smsc) {
  QMap<QString, int> counts;
  for (const QJsonObject &submit : smsc.received(QStringLiteral("submit_sm")))
    ++counts[submit.value(QStringLiteral("destination_addr")).toString()];
  return counts;
}

// Two contacts of group 1 sent "Hi" over the local SMSC with receipts asked for, the run's
// session left to a receipt watch; receipts come delay_ms after each message.
struct WatchedRun {
  explicit WatchedRun(int receiptDelayMs, DispatchChannels channels = DispatchChannels::standard())
      : smsc(withReceiptDelay(receiptDelayMs)), run(data.db, window, std::move(channels)) {
    data.addGroup(1);
    data.addContacts(1, 1, 2);
    useAccount(data, smsc, true);
    window.inputs = runInputs(data.db, QStringLiteral("Hi"), dispatch_channel::Smpp);
    run.setReceiptWatch(&watch);
  }
  static QJsonObject withReceiptDelay(int ms) {
    QJsonObject scenario = account();
    scenario["receipts"] = QJsonObject{{"delay_ms", ms}};
    return scenario;
  }

  LocalSmsc smsc;
  DispatchDatabase data;
  RecordingWindow window;
  ReceiptWatch watch;
  DispatchRun run;
};

} // namespace

class TestDispatchSmpp : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    if (const QString missing = LocalSmsc::missing(); !missing.isEmpty())
      QFAIL(qPrintable(missing));
  }

  // Each recipient's outcome in its contact row as the modem's are (no IDMESSAGE: the SMSC's
  // ids are not numbers), and the ids of its parts in the journal item; the numbers leave as
  // E.164 digits.
  void runRecordsOutcomesAndMessageIds() {
    QJsonObject scenario = account();
    scenario["submit_status"] = QJsonObject{{"2", "ESME_RINVDSTADR"}};
    scenario["first_id"] = 41;
    LocalSmsc smsc(scenario);
    DispatchDatabase data;
    data.addGroup(1);
    data.addContact(1, 1, QStringLiteral("+7 900 000-00-01"), QStringLiteral("Ann"));
    data.addContact(2, 1, QStringLiteral("79000000002"), QStringLiteral("Bob"));
    data.addContact(3, 1, QStringLiteral("89000000003"), QString(50, u'c')); // two parts of text
    useAccount(data, smsc, false);
    RecordingWindow window;
    window.inputs = runInputs(data.db, QStringLiteral("[NAM][NAM][NAM][NAM]"), dispatch_channel::Smpp);
    DispatchRun run(data.db, window);
    run.perform();

    QCOMPARE(window.end()->portError, 0);
    QCOMPARE(window.counts().accepted, 2);
    QCOMPARE(window.counts().refused, 1);
    QCOMPARE(JournalQuery(data.db).summary(run.lastRun()).run.channel, dispatch_channel::Smpp);
    QCOMPARE(itemStates(data.db, run.lastRun()), (States{{1, Accepted}, {2, Refused}, {3, Accepted}}));
    const Status ann = data.status(1);
    QCOMPARE(ann.value(0), QVariant(1));
    QCOMPARE(ann.value(3), QVariant(1));
    QCOMPARE(ann.value(4), QVariant(0));
    QVERIFY(ann.value(5).isNull());
    QCOMPARE(data.status(2).value(0), QVariant(2));
    QVERIFY(data.status(2).value(5).isNull());
    QCOMPARE(data.status(3).value(0), QVariant(1));
    QCOMPARE(data.status(3).value(3), QVariant(2));

    const QMap<QString, QString> answered = idsByDestination(smsc);
    QCOMPARE(answered.keys(), QStringList({"79000000001", "79000000003"}));
    const QMap<int, QVariant> stored = itemColumn(data.db, run.lastRun(), QStringLiteral("SMPPIDS"));
    QCOMPARE(stored.keys(), QList<int>({1, 3}));
    QCOMPARE(stored.value(1).toString(), answered.value(QStringLiteral("79000000001")));
    QCOMPARE(stored.value(3).toString(), answered.value(QStringLiteral("79000000003")));
    QCOMPARE(stored.value(3).toString().count(QLatin1Char(',')), 1);
    for (const QJsonObject &submit : smsc.received(QStringLiteral("submit_sm"))) {
      QCOMPARE(submit.value(QStringLiteral("dest_addr_ton")).toInt(), 1);
      QCOMPARE(submit.value(QStringLiteral("registered_delivery")).toInt(), 0);
    }
  }

  // The receipts of the first two recipients come before the third one's answer (a refusal):
  // they are settled by the run itself, whatever form the receipts give the ids in.
  void receiptsDuringTheRun_data() {
    QTest::addColumn<QJsonObject>("messageId"); // the form of the ids in submit_sm_resp
    QTest::addColumn<QJsonObject>("receiptId"); // and in the receipts
    QTest::addColumn<QJsonObject>("receipts");
    QTest::addColumn<int>("parts"); // of each message
    QTest::addColumn<Sends>("sends");
    QTest::addColumn<States>("states");
    QTest::addColumn<Words>("words");
    const QJsonObject hex{{"form", "hex"}, {"case", "lower"}};
    const QJsonObject decimal{{"form", "decimal"}};
    const QJsonObject delivered{{"stat", "DELIVRD"}};
    const Sends bothDelivered{{1, 3}, {2, 3}, {3, 2}};
    const States bothDeliveredStates{{1, Delivered}, {2, Delivered}, {3, Refused}};
    const Words bothDeliveredWords{{1, "DELIVRD"}, {2, "DELIVRD"}};
    QTest::newRow("hex answers, decimal receipts")
        << hex << decimal << delivered << 1 << bothDelivered << bothDeliveredStates << bothDeliveredWords;
    QTest::newRow("decimal answers, hex receipts")
        << decimal << hex << delivered << 1 << bothDelivered << bothDeliveredStates << bothDeliveredWords;
    QTest::newRow("upper-case hex with leading zeros")
        << hex << QJsonObject{{"form", "hex"}, {"case", "upper"}, {"width", 12}} << delivered << 1
        << bothDelivered << bothDeliveredStates << bothDeliveredWords;
    QTest::newRow("ids in TLVs") << hex << decimal << QJsonObject{{"stat", "DELIVRD"}, {"tlvs", true}} << 1
                                 << bothDelivered << bothDeliveredStates << bothDeliveredWords;
    QTest::newRow("undeliverable and expired")
        << hex << hex
        << QJsonObject{{"by_submit", QJsonObject{{"1", "UNDELIV"}, {"2", "EXPIRED"}}}, {"err", "042"}} << 1
        << Sends{{1, 1}, {2, 1}, {3, 2}} << States{{1, Undelivered}, {2, Undelivered}, {3, Refused}}
        << Words{{1, "UNDELIV err:042"}, {2, "EXPIRED err:042"}};
    QTest::newRow("rejected, and still on its way")
        << hex << hex << QJsonObject{{"by_submit", QJsonObject{{"1", "REJECTD"}, {"2", "ENROUTE"}}}} << 1
        << Sends{{1, 1}, {2, 1}, {3, 2}} << States{{1, Undelivered}, {2, Accepted}, {3, Refused}}
        << Words{{1, "REJECTD err:001"}};
    // One part at a time, each answered after a while: the first part's receipt comes before
    // the second part is even sent, with no outcome to go with it.
    QTest::newRow("two parts, the first reported before the second is answered")
        << hex << decimal << delivered << 2 << bothDelivered << bothDeliveredStates << bothDeliveredWords;
  }
  void receiptsDuringTheRun() {
    QFETCH(QJsonObject, messageId);
    QFETCH(QJsonObject, receiptId);
    QFETCH(QJsonObject, receipts);
    QFETCH(int, parts);
    QFETCH(Sends, sends);
    QFETCH(States, states);
    QFETCH(Words, words);
    QJsonObject scenario = account();
    scenario["first_id"] = 1000; // hex and decimal writings differ
    scenario["message_id"] = messageId;
    scenario["receipt_id"] = receiptId;
    scenario["receipts"] = receipts;
    // The third recipient's first part is refused.
    scenario["submit_status"] = QJsonObject{{QString::number(2 * parts + 1), "ESME_RINVDSTADR"}};
    // Slower than the run's longest wait for the SMSC: the wait ends between the parts.
    if (parts > 1)
      scenario["response_delay_ms"] = 600;
    LocalSmsc smsc(scenario);
    DispatchDatabase data;
    data.addGroup(1);
    data.addContacts(1, 1, 3);
    useAccount(data, smsc, true, parts > 1 ? 1 : 10);
    RecordingWindow window;
    window.inputs =
        runInputs(data.db, parts > 1 ? QString(200, u'a') : QStringLiteral("Hi"), dispatch_channel::Smpp);
    DispatchRun run(data.db, window); // no receipt watch: only the run can settle them
    run.perform();
    for (const QJsonObject &submit : smsc.received(QStringLiteral("submit_sm")))
      QCOMPARE(submit.value(QStringLiteral("registered_delivery")).toInt(), 1);
    QCOMPARE(sendsOf(data, {1, 2, 3}), sends);
    QCOMPARE(itemStates(data.db, run.lastRun()), states);
    QCOMPARE(receiptWords(data.db, run.lastRun()), words);
  }

  // Receipts that come after the run's last answer reach the rows through the watch that
  // keeps the session; once every part has its receipt the watch unbinds.
  void receiptsAfterTheRunReachTheRows() {
    QJsonObject scenario = account();
    scenario["receipts"] = QJsonObject{
        {"delay_ms", 4000}, {"by_destination", QJsonObject{{DispatchDatabase::phoneOf(2), "UNDELIV"}}}};
    LocalSmsc smsc(scenario);
    DispatchDatabase data;
    data.addGroup(1);
    data.addContacts(1, 1, 3);
    data.addContact(4, 1, DispatchDatabase::phoneOf(4), QString(50, u'x')); // two parts of text
    useAccount(data, smsc, true);
    RecordingWindow window;
    window.inputs = runInputs(data.db, QStringLiteral("[NAM][NAM][NAM][NAM]"), dispatch_channel::Smpp);
    ReceiptWatch watch;
    std::atomic<int> shown{0}; // the window is told each time
    watch.setOnSettled([&shown] { ++shown; });
    DispatchRun run(data.db, window);
    run.setReceiptWatch(&watch);
    run.perform();
    QCOMPARE(window.counts().accepted, 4);
    QVERIFY(watch.watching());
    QCOMPARE(runState(data.db, run.lastRun()), int(journal::RunState::Finished));
    QVERIFY(watch.waitEnded(std::chrono::seconds(20)));
    QCOMPARE(sendsOf(data, {1, 2, 3, 4}), (Sends{{1, 3}, {2, 1}, {3, 3}, {4, 3}}));
    QCOMPARE(itemStates(data.db, run.lastRun()),
             (States{{1, Delivered}, {2, Undelivered}, {3, Delivered}, {4, Delivered}}));
    QCOMPARE(receiptWords(data.db, run.lastRun()).value(2), QStringLiteral("UNDELIV err:001"));
    QVERIFY(shown > 0);
    // What the runs page lists: the ids of the parts, the receipt's words.
    const QList<JournalItem> items = JournalQuery(data.db).items(run.lastRun());
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[1].receipt, QStringLiteral("UNDELIV err:001"));
    QCOMPARE(items[3].smppIds.split(QLatin1Char(',')).size(), 2);
    QVERIFY(items[3].messageId.isNull());
    QCOMPARE(smsc.received(QStringLiteral("deliver_sm_resp")).size(), 5);
    QVERIFY(smsc.waitForCount(QStringLiteral("unbind"), 1));
  }

  // A new run stops the watch of the one before: the account is the new run's.
  void aNewRunEndsTheWatch() {
    WatchedRun w(60000);
    w.run.perform();
    QVERIFY(w.watch.watching());
    w.window.onStarted = [&w] { QVERIFY(!w.watch.watching()); };
    w.run.perform();
    QCOMPARE(w.window.counts().accepted, 2);
    QCOMPARE(w.smsc.received(QStringLiteral("submit_sm")).size(), 4);
    QVERIFY(w.smsc.waitForCount(QStringLiteral("unbind"), 1));
  }

  // Receipts of an earlier run's messages that come on the next run's session (its watch gave
  // the account up) reach the earlier run's rows through the journal.
  void receiptsOfAnEarlierRunReachItsRows() {
    QJsonObject scenario = account();
    scenario["receipts"] = QJsonObject{{"delay_ms", 1500}};
    LocalSmsc smsc(scenario);
    DispatchDatabase data;
    data.addGroup(1);
    data.addGroup(2);
    data.addContacts(1, 1, 2);
    data.addContacts(2, 3, 2);
    useAccount(data, smsc, true);
    RecordingWindow window;
    window.inputs = runInputs(data.db, QStringLiteral("Hi"), dispatch_channel::Smpp);
    window.inputs.scope = groupScope(1);
    ReceiptWatch watch;
    DispatchRun run(data.db, window);
    run.setReceiptWatch(&watch);
    run.perform();
    const int first = run.lastRun();
    window.inputs.scope = groupScope(2);
    run.perform();
    QVERIFY(watch.waitEnded(std::chrono::seconds(20)));
    QCOMPARE(smsc.received(QStringLiteral("deliver_sm_resp")).size(), 4);
    QCOMPARE(sendsOf(data, {1, 2, 3, 4}), (Sends{{1, 3}, {2, 3}, {3, 3}, {4, 3}}));
    QCOMPARE(itemStates(data.db, first), (States{{1, Delivered}, {2, Delivered}}));
  }

  // An SMSC gone for good ends the watch: the rows stay sent for the refresh.
  void aLostSmscEndsTheWatch() {
    WatchedRun w(60000, quickToGiveUp());
    w.run.perform();
    QCOMPARE(w.window.counts().accepted, 2);
    QVERIFY(w.watch.watching());
    w.smsc.stop();
    QVERIFY(w.watch.waitEnded(std::chrono::seconds(30)));
    QCOMPARE(sendsOf(w.data, {1, 2}), (Sends{{1, 1}, {2, 1}}));
  }

  // The receipts the SMSC kept while no session was bound are collected by the refresh of a
  // program started anew, and matched to the journal's ids; the refresh ends the watch that
  // holds the account first.
  void refreshCollectsHeldReceiptsAfterARestart() {
    QJsonObject scenario = account();
    scenario["receipts"] = QJsonObject{
        {"delay_ms", 3000}, {"by_destination", QJsonObject{{DispatchDatabase::phoneOf(3), "EXPIRED"}}}};
    scenario["message_id"] = QJsonObject{{"form", "decimal"}, {"width", 10}};
    scenario["receipt_id"] = QJsonObject{{"form", "hex"}, {"case", "upper"}};
    scenario["first_id"] = 300;
    LocalSmsc smsc(scenario);
    int runId = 0;
    auto data = std::make_unique<DispatchDatabase>();
    data->addGroup(1);
    data->addContacts(1, 1, 3);
    useAccount(*data, smsc, true);
    {
      RecordingWindow window;
      window.inputs = runInputs(data->db, QStringLiteral("Hi"), dispatch_channel::Smpp);
      DispatchRun run(data->db, window); // the session ends with the run
      run.perform();
      runId = run.lastRun();
      QCOMPARE(window.counts().accepted, 3);
    }
    QVERIFY(smsc.waitForCount(QStringLiteral("unbind"), 1));
    data->db.close();

    Attachment restarted;
    restarted.open(data->database.path());
    ReceiptWatch unrelated; // stands for the watch of a run that holds the account
    TRefreshThread refresh(&restarted);
    refresh.setReceiptWatch(&unrelated);
    QSignalSpy finished(&refresh, &Worker::jobFinished);
    // An account that asks for no receipts is not bound for them.
    ContactTable(restarted).execute(QStringLiteral("UPDATE RB_OPTIONS SET SMPPREPORTS = 0"), {});
    QVERIFY(refresh.wake());
    QVERIFY(finished.wait(30000));
    QCOMPARE(refresh.lastOutcome().asked, 0);
    QCOMPARE(smsc.received(QStringLiteral("bind_transceiver")).size(), 1);
    ContactTable(restarted).execute(QStringLiteral("UPDATE RB_OPTIONS SET SMPPREPORTS = 1"), {});
    QVERIFY(refresh.wake());
    QVERIFY(finished.wait(30000));
    const DeliveryRefresh::Outcome outcome = refresh.lastOutcome();
    QCOMPARE(outcome.asked, 3);
    QCOMPARE(outcome.marked, 2);
    QCOMPARE(outcome.databaseError, QString());
    QCOMPARE(itemStates(restarted, runId), (States{{1, Delivered}, {2, Delivered}, {3, Undelivered}}));
    QCOMPARE(receiptWords(restarted, runId).value(3), QStringLiteral("EXPIRED err:001"));
    restarted.close();
    data->db.open(data->database.path());
    QCOMPARE(sendsOf(*data, {1, 2, 3}), (Sends{{1, 3}, {2, 3}, {3, 1}}));
    // Two binds: the run's and the refresh's.
    QCOMPARE(smsc.received(QStringLiteral("bind_transceiver")).size(), 2);
  }

  // The refresh pressed while a run's session waits for receipts: the watch gives the account
  // up, and the refresh's own session gets the receipts.
  void refreshEndsTheWatch() {
    WatchedRun w(4000);
    w.run.perform();
    QVERIFY(w.watch.watching());
    TRefreshThread refresh(&w.data.db);
    refresh.setReceiptWatch(&w.watch);
    QSignalSpy finished(&refresh, &Worker::jobFinished);
    QVERIFY(refresh.wake());
    QVERIFY(finished.wait(30000));
    QVERIFY(!w.watch.watching());
    QCOMPARE(refresh.lastOutcome().marked, 2);
    QCOMPARE(sendsOf(w.data, {1, 2}), (Sends{{1, 3}, {2, 3}}));
    QCOMPARE(w.smsc.received(QStringLiteral("bind_transceiver")).size(), 2);
  }

  // The SMSC drops the connection as the third message comes and refuses every bind after:
  // that recipient may have got it (unknown, never sent again), the run ends with the rest
  // waiting; continuing the run (through an SMSC that binds again) sends them, each once.
  void droppedConnectionAndContinue() {
    QJsonObject scenario = account();
    scenario["drop_after_submits"] = QJsonArray{3};
    scenario["bind_status"] = QJsonObject{{"2-20", "ESME_RBINDFAIL"}};
    LocalSmsc dropping(scenario);
    DispatchDatabase data;
    data.addGroup(1);
    data.addContacts(1, 1, 6);
    useAccount(data, dropping, false, 1);
    data.setLimits(1);
    RecordingWindow window;
    window.inputs = runInputs(data.db, QStringLiteral("Hi"), dispatch_channel::Smpp);
    const DispatchChannels channels = quickToGiveUp();
    DispatchRun run(data.db, window, channels);
    run.perform();
    const int runId = run.lastRun();
    QVERIFY(!window.end()->channelLost.isEmpty());
    QCOMPARE(runState(data.db, runId), int(journal::RunState::Failed));
    QCOMPARE(itemStates(data.db, runId),
             (States{{1, Accepted}, {2, Accepted}, {3, Unknown}, {4, 0}, {5, 0}, {6, 0}}));

    LocalSmsc binding(account());
    useAccount(data, binding, false, 1);
    run.setRequest({RunRequest::Kind::Continue, runId, journal::UnknownChoice::Leave});
    run.perform();
    QCOMPARE(runState(data.db, runId), int(journal::RunState::Finished));
    QCOMPARE(
        itemStates(data.db, runId),
        (States{{1, Accepted}, {2, Accepted}, {3, Unknown}, {4, Accepted}, {5, Accepted}, {6, Accepted}}));
    QMap<QString, int> submits = submitsByDestination(dropping);
    const QMap<QString, int> continued = submitsByDestination(binding);
    for (auto it = continued.cbegin(); it != continued.cend(); ++it)
      submits[it.key()] += it.value();
    QCOMPARE(submits.size(), 6);
    for (auto it = submits.cbegin(); it != submits.cend(); ++it)
      QVERIFY2(it.value() == 1, qPrintable(it.key()));
  }

  // The test message binds the account, sends a long text as two parts with a user data
  // header and unbinds; a refused bind is reported with the SMSC's reason.
  void testMessage() {
    LocalSmsc smsc(account());
    TestMessage::SmppRequest request;
    request.settings.host = smsc.host();
    request.settings.port = smsc.port();
    request.settings.systemId = QStringLiteral("brisk");
    request.settings.password = QStringLiteral("secret");
    request.phone = QStringLiteral("79000000001");
    request.text = QString(200, u'a');
    const TestMessageTexts texts{{}, {}, {}, QStringLiteral("No SMPP")};
    const TestMessage::SmppOutcome outcome = TestMessage::sendBySmpp(request, texts);
    QVERIFY(outcome.accepted);
    QCOMPARE(outcome.parts, 2);
    const LocalSmsc::Records submits = smsc.received(QStringLiteral("submit_sm"));
    QCOMPARE(submits.size(), 2);
    QCOMPARE(outcome.messageIds, QStringList({submits[0].value("message_id").toString(),
                                              submits[1].value("message_id").toString()}));
    QCOMPARE(submits[1].value("udh").toObject().value("total").toInt(), 2);
    QCOMPARE(submits[0].value("destination_addr").toString(), request.phone);
    QVERIFY(smsc.waitForCount(QStringLiteral("unbind"), 1));

    request.settings.password = QStringLiteral("wrong");
    try {
      TestMessage::sendBySmpp(request, texts);
      QFAIL("the bind was not refused");
    } catch (const TestMessageError &e) {
      QVERIFY2(e.text().startsWith(QStringLiteral("No SMPP\r\n")), qPrintable(e.text()));
    }
    QCOMPARE(smsc.received(QStringLiteral("submit_sm")).size(), 2);
  }
};

QTEST_GUILESS_MAIN(TestDispatchSmpp)
#include "test_dispatch_smpp.moc"
