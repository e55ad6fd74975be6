// The SMPP channel against the local SMSC (a real SMPP peer on 127.0.0.1): one outcome per
// recipient once all its parts are answered, refusals named, a dropped connection that the run
// survives or that ends it, and the waits interrupt() and abandon() end.
#include "dispatch/SmppChannel.h"
#include "smpp/SmppError.h"
#include "smpp/SmppInterrupted.h"
#include "support/LocalSmsc.h"
#include "support/SmppTestAccount.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QtTest>

#include <thread>

using namespace std::chrono_literals;

namespace {

using smpp_test::accountAt;
using smpp_test::quick;
using smpp_test::withAccount;

QString numberOf(int id) {
  return QStringLiteral("7900%1").arg(id, 7, 10, QLatin1Char('0'));
}

TRecSMS message(int id, const QString &text = QStringLiteral("Hello")) {
  return {text, numberOf(id), id};
}

// Collects until count outcomes came; the outcomes by recipient.
QHash<qint32, SendOutcome> collectAll(SmppChannel &channel, int count) {
  QHash<qint32, SendOutcome> outcomes;
  const QDeadlineTimer deadline(20000);
  while (outcomes.size() < count && !deadline.hasExpired())
    for (const ChannelResult &result : channel.collect(100ms)) {
      if (outcomes.contains(result.id))
        qWarning("recipient %d came twice", result.id);
      outcomes.insert(result.id, result.outcome);
    }
  return outcomes;
}

QHash<QString, QList<QJsonObject>> submitsByNumber(LocalSmsc &smsc) {
  QHash<QString, QList<QJsonObject>> byNumber;
  for (const QJsonObject &line : smsc.received(QStringLiteral("submit_sm")))
    byNumber[line[QStringLiteral("destination_addr")].toString()].append(line);
  return byNumber;
}

} // namespace

class TestSmppChannel : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    if (const QString missing = LocalSmsc::missing(); !missing.isEmpty())
      QFAIL(qPrintable(missing));
  }

  void openThrowsWhenRefusedOrUnreachable() {
    LocalSmsc smsc(withAccount());
    SmppSettings account = accountAt(smsc);
    account.password = QStringLiteral("guess");
    SmppChannel refused(account, quick());
    QCOMPARE(refused.kind(), DispatchChannel::Kind::Smpp);
    try {
      refused.open(0, {});
      QFAIL("the bind was accepted");
    } catch (const SmppError &e) {
      QCOMPARE(e.text(),
               QStringLiteral("The SMSC at 127.0.0.1:%1 refused the bind: ESME_RINVPASWD (invalid password)")
                   .arg(smsc.port()));
    }
    // A stop before the bind (the test message's stop) ends it at once.
    SmppChannel stopped(accountAt(smsc), quick());
    stopped.interrupt();
    QVERIFY_THROWS_EXCEPTION(SmppInterrupted, stopped.open(0, {}));
    smsc.stop();
    SmppChannel unreachable(accountAt(smsc), quick());
    QVERIFY_THROWS_EXCEPTION(SmppError, unreachable.open(0, {}));
  }

  // Each recipient's outcome names its parts' ids; long texts go as parts with a header; the
  // destination's type follows its form.
  void recipientsAcceptedWithTheirParts() {
    LocalSmsc smsc(withAccount({{"response_order", "reverse"}, {"order_group", 3}, {"order_flush_ms", 20}}));
    SmppChannel channel(accountAt(smsc, 4), quick());
    QCOMPARE(channel.open(0, {}), 0);
    QCOMPARE(channel.capacity(), 4);
    struct Case {
      TRecSMS message;
      int parts;
      QString destination;
      int ton;
    };
    const QList<Case> cases{
        {{QStringLiteral("Short"), QStringLiteral("+79001110001"), 1}, 1, QStringLiteral("79001110001"), 1},
        {{QString(200, QLatin1Char('a')), QStringLiteral("79001110002"), 2},
         2,
         QStringLiteral("79001110002"),
         1},
        {{QString(150, QChar(0x0416)), QStringLiteral("79001110003"), 3},
         3,
         QStringLiteral("79001110003"),
         1},
        {{QStringLiteral("Local"), QStringLiteral("0123"), 4}, 1, QStringLiteral("0123"), 0},
    };
    for (const Case &one : cases)
      channel.submit(one.message, {});
    QCOMPARE(channel.pending(), 4);
    const auto outcomes = collectAll(channel, 4);
    QCOMPARE(outcomes.size(), 4);
    QCOMPARE(channel.pending(), 0);

    const auto byNumber = submitsByNumber(smsc);
    for (const Case &one : cases) {
      const SendOutcome outcome = outcomes.value(one.message.Id);
      QVERIFY(outcome.accepted);
      QCOMPARE(outcome.reach, SendOutcome::Reach::Answered);
      QCOMPARE(outcome.phone, one.message.Phone);
      QCOMPARE(outcome.parts, one.parts);
      const auto lines = byNumber.value(one.destination);
      QCOMPARE(lines.size(), one.parts);
      QStringList ids;
      for (const QJsonObject &line : lines) {
        QCOMPARE(line[QStringLiteral("dest_addr_ton")].toInt(), one.ton);
        if (one.parts > 1)
          QCOMPARE(line[QStringLiteral("udh")][QStringLiteral("total")].toInt(), one.parts);
        ids.append(line[QStringLiteral("message_id")].toString());
      }
      QCOMPARE(outcome.messageIds, ids);
    }
  }

  // A refused part refuses its recipient with the SMSC's status; its parts not yet sent stay
  // back, and the others go on.
  void refusedPartRefusesTheRecipient() {
    LocalSmsc smsc(withAccount({{"submit_status", QJsonObject{{"2", "ESME_RINVDSTADR"}}}}));
    SmppChannel channel(accountAt(smsc, 1), quick());
    channel.open(0, {});
    channel.submit(message(1), {});
    channel.submit(message(2, QString(300, QLatin1Char('b'))), {}); // two parts, the first refused
    channel.submit(message(3), {});
    const auto outcomes = collectAll(channel, 3);
    QVERIFY(outcomes.value(1).accepted);
    QVERIFY(outcomes.value(3).accepted);
    const SendOutcome refused = outcomes.value(2);
    QVERIFY(!refused.accepted);
    QCOMPARE(refused.reach, SendOutcome::Reach::Answered);
    QCOMPARE(refused.error, 0x0B);
    QVERIFY2(refused.answer.startsWith(QLatin1String("ESME_RINVDSTADR")), qPrintable(refused.answer));
    QVERIFY(refused.messageIds.isEmpty());
    QCOMPARE(smsc.received(QStringLiteral("submit_sm")).size(), 3);
  }

  // The connection drops mid-run: the recipients in the air are unknown and the run goes on;
  // everyone else is sent once over the session made again.
  void dropMidRunGoesOn() {
    LocalSmsc smsc(withAccount({{"drop_after_submits", QJsonArray{5}}, {"response_delay_ms", 20}}));
    SmppChannel channel(accountAt(smsc, 3), quick());
    channel.open(0, {});
    for (int id = 1; id <= 12; ++id)
      channel.submit(message(id), {});
    const auto outcomes = collectAll(channel, 12);
    QCOMPARE(outcomes.size(), 12);
    int unknown = 0;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it) {
      if (it->reach == SendOutcome::Reach::NoAnswer) {
        ++unknown;
        QVERIFY(it->othersGoOn);
        QVERIFY(!it->accepted);
        QVERIFY2(it->answer.contains(QLatin1String("closed the connection")), qPrintable(it->answer));
      } else {
        QCOMPARE(it->reach, SendOutcome::Reach::Answered);
        QVERIFY(it->accepted);
      }
    }
    QVERIFY(unknown >= 1 && unknown <= 3);
    // An unknown one may not even have reached the SMSC; nobody went twice.
    const auto byNumber = submitsByNumber(smsc);
    for (int id = 1; id <= 12; ++id) {
      const auto sent = byNumber.value(numberOf(id)).size();
      QVERIFY(outcomes.value(id).accepted ? sent == 1 : sent <= 1);
    }
    QCOMPARE(smsc.received(QStringLiteral("bind_transceiver")).size(), 2);
  }

  // The session cannot be made again: those in the air at the drop are unknown (the run went on
  // while the session was being made again), those that never left are still to be tried with
  // the reason, which ends the run, and later ones never leave.
  void bindingAgainFailsEndsTheRun() {
    LocalSmsc smsc(withAccount(
        {{"drop_after_submits", QJsonArray{2}}, {"bind_status", QJsonObject{{"2-9", "ESME_RBINDFAIL"}}}}));
    SmppChannel channel(accountAt(smsc, 1), quick());
    channel.open(0, {});
    for (int id = 1; id <= 4; ++id)
      channel.submit(message(id), {});
    const auto outcomes = collectAll(channel, 4);
    QVERIFY(outcomes.value(1).accepted);
    QCOMPARE(outcomes.value(2).reach, SendOutcome::Reach::NoAnswer);
    QVERIFY(outcomes.value(2).othersGoOn);
    for (int id : {3, 4}) {
      QCOMPARE(outcomes.value(id).reach, SendOutcome::Reach::NeverLeft);
      QVERIFY2(outcomes.value(id).answer.contains(QLatin1String("ESME_RBINDFAIL")),
               qPrintable(outcomes.value(id).answer));
    }
    channel.submit(message(5), {});
    const auto later = channel.collect(0ms);
    QCOMPARE(later.size(), 1);
    QCOMPARE(later[0].outcome.reach, SendOutcome::Reach::NeverLeft);
  }

  // interrupt() from another thread ends a long collect at once; abandon() tells those in the
  // air from those never sent.
  void interruptAndAbandon() {
    LocalSmsc smsc(withAccount({{"response_delay_ms", 600000}}));
    SmppChannel channel(accountAt(smsc, 2), quick());
    channel.open(0, {});
    for (int id = 1; id <= 4; ++id)
      channel.submit(message(id), {});
    QVERIFY(channel.collect(0ms).isEmpty());
    QVERIFY(smsc.waitForCount(QStringLiteral("submit_sm"), 2));
    std::thread interrupter([&] { channel.interrupt(); });
    QVERIFY(channel.collect(std::chrono::hours(1)).isEmpty());
    interrupter.join();
    QCOMPARE(channel.pending(), 4);
    AbandonedMessages dropped = channel.abandon();
    std::sort(dropped.unknown.begin(), dropped.unknown.end());
    std::sort(dropped.notSent.begin(), dropped.notSent.end());
    QCOMPARE(dropped.unknown, (QList<qint32>{1, 2}));
    QCOMPARE(dropped.notSent, (QList<qint32>{3, 4}));
    QCOMPARE(channel.pending(), 0);
    channel.close();
    QVERIFY(smsc.waitForCount(QStringLiteral("unbind"), 1));
    QCOMPARE(smsc.received(QStringLiteral("submit_sm")).size(), 2);
  }

  // Receipts pushed on the session come out of takeReceipts().
  void receiptsTaken() {
    LocalSmsc smsc(withAccount({{"message_id", QJsonObject{{"form", "hex"}, {"case", "upper"}}},
                                {"receipt_id", QJsonObject{{"form", "decimal"}}}}));
    SmppSettings account = accountAt(smsc);
    account.reports = true;
    SmppChannel channel(account, quick());
    channel.open(0, {});
    channel.submit(message(1), {});
    const auto outcomes = collectAll(channel, 1);
    QVERIFY(outcomes.value(1).accepted);
    QList<DeliveryReceipt> receipts;
    const QDeadlineTimer deadline(20000);
    while (receipts.isEmpty() && !deadline.hasExpired()) {
      channel.collect(100ms);
      receipts += channel.takeReceipts();
    }
    QCOMPARE(receipts.size(), 1);
    QCOMPARE(receipts[0].outcome, DeliveryReceipt::Outcome::Delivered);
    QCOMPARE(receipts[0].messageId.toULongLong(),
             outcomes.value(1).messageIds.first().toULongLong(nullptr, 16));
  }
};

QTEST_GUILESS_MAIN(TestSmppChannel)
#include "test_smpp_channel.moc"
