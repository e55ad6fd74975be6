// The SMPP session against the local SMSC (a real SMPP peer on 127.0.0.1): the bind, the window
// of submit_sm matched by sequence number, throttling, generic_nack, the link's upkeep, a dropped
// connection made again, and the waits a wake or a stop ends.
#include "smpp/CommandStatus.h"
#include "smpp/SmppError.h"
#include "smpp/SmppSession.h"
#include "smpp/SubmitParts.h"
#include "support/LocalSmsc.h"
#include "support/SmppTestAccount.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QtEndian>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <functional>
#include <thread>

using namespace std::chrono_literals;

namespace {

using smpp_test::quick;
using smpp_test::withAccount;

// The test account, with a system_type the bind must carry.
SmppSettings accountAt(const LocalSmsc &smsc, int window = 10) {
  SmppSettings account = smpp_test::accountAt(smsc, window);
  account.systemType = QStringLiteral("bulk");
  return account;
}

// The destination of part n: each part goes to a number of its own, so the peer's record
// names it.
QString numberOf(quint64 tag) {
  return QStringLiteral("7900%1").arg(tag, 7, 10, QLatin1Char('0'));
}

smpp::MessageFields partFor(quint64 tag, const SmppSettings &account) {
  return smpp::submitParts(QStringLiteral("Hello %1").arg(tag), {numberOf(tag)}, account, 0).first();
}

// Everything the pumps brought, in order.
struct Collected {
  QList<SmppPartAnswer> answers;
  QList<quint64> unknown;
  QList<quint64> neverSent;
  QString linkLost;
  int woken = 0;

  void add(const SmppSessionEvents &events) {
    answers += events.answers;
    unknown += events.unknown;
    neverSent += events.neverSent;
    if (!events.linkLost.isEmpty())
      linkLost = events.linkLost;
    woken += events.woken ? 1 : 0;
  }
  QSet<quint64> answeredTags() const {
    QSet<quint64> tags;
    for (const SmppPartAnswer &answer : answers)
      tags.insert(answer.tag);
    return tags;
  }
  int settled() const { return int(answers.size() + unknown.size() + neverSent.size()); }
};

// Pumps until done() holds; false when 20 seconds pass first.
bool pumpUntil(SmppSession &session, Collected &got, const std::function<bool()> &done) {
  const QDeadlineTimer deadline(20000);
  while (!done()) {
    if (deadline.hasExpired())
      return false;
    got.add(session.pump(100ms));
  }
  return true;
}

void sendParts(SmppSession &session, const SmppSettings &account, int count) {
  for (quint64 tag = 1; tag <= quint64(count); ++tag)
    session.send(tag, partFor(tag, account));
}

// The peer's record of submit_sm by destination.
QHash<QString, QList<QJsonObject>> submitsByNumber(LocalSmsc &smsc) {
  QHash<QString, QList<QJsonObject>> byNumber;
  for (const QJsonObject &line : smsc.received(QStringLiteral("submit_sm")))
    byNumber[line[QStringLiteral("destination_addr")].toString()].append(line);
  return byNumber;
}

// Every answer carries the id the peer gave the part of its tag.
void verifyIdsMatch(const Collected &got, LocalSmsc &smsc) {
  const auto byNumber = submitsByNumber(smsc);
  for (const SmppPartAnswer &answer : got.answers) {
    if (answer.status != 0)
      continue;
    const auto lines = byNumber.value(numberOf(answer.tag));
    QVERIFY2(!lines.isEmpty(), qPrintable(numberOf(answer.tag)));
    QCOMPARE(answer.messageId, lines.last()[QStringLiteral("message_id")].toString());
  }
}

// A hand-driven peer for what the local SMSC never sends: it binds the session, then sends a
// request of a command nobody knows and a PDU of impossible length, and reads the answers.
class OddPeer {
public:
  OddPeer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(listener_, 1);
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~OddPeer() {
    thread_.join();
    ::close(listener_);
  }
  quint16 port() const { return port_; }
  bool done() const { return done_; }
  // What came back: command_id, command_status and sequence_number of each PDU.
  QList<std::array<quint32, 3>> answers;
  bool closedAfter = false; // the session closed the connection after the last answer

private:
  static QByteArray header(quint32 length, quint32 id, quint32 status, quint32 sequence) {
    QByteArray bytes(16, '\0');
    qToBigEndian<quint32>(length, bytes.data());
    qToBigEndian<quint32>(id, bytes.data() + 4);
    qToBigEndian<quint32>(status, bytes.data() + 8);
    qToBigEndian<quint32>(sequence, bytes.data() + 12);
    return bytes;
  }
  QByteArray readExactly(int fd, int size) {
    QByteArray bytes(size, '\0');
    int got = 0;
    while (got < size) {
      const ssize_t n = ::recv(fd, bytes.data() + got, size_t(size - got), 0);
      if (n <= 0)
        return bytes.left(got);
      got += int(n);
    }
    return bytes;
  }
  // The next PDU's header fields; false when the connection ended.
  bool readPdu(int fd, std::array<quint32, 3> &fields) {
    const QByteArray head = readExactly(fd, 16);
    if (head.size() < 16)
      return false;
    fields = {qFromBigEndian<quint32>(head.constData() + 4), qFromBigEndian<quint32>(head.constData() + 8),
              qFromBigEndian<quint32>(head.constData() + 12)};
    readExactly(fd, int(qFromBigEndian<quint32>(head.constData())) - 16);
    return true;
  }
  void run() {
    const int fd = ::accept(listener_, nullptr, nullptr);
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::array<quint32, 3> bind{};
    if (readPdu(fd, bind)) {
      const QByteArray answer = header(16 + 6, bind[0] | 0x80000000, 0, bind[2]) + QByteArray("Peer\0\0", 6);
      ::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
      const QByteArray unknown = header(16, 0x00000123, 0, 77);
      ::send(fd, unknown.constData(), size_t(unknown.size()), MSG_NOSIGNAL);
      std::array<quint32, 3> fields{};
      if (readPdu(fd, fields))
        answers.append(fields);
      const QByteArray impossible = header(8, 0x00000005, 0, 78);
      ::send(fd, impossible.constData(), size_t(impossible.size()), MSG_NOSIGNAL);
      if (readPdu(fd, fields))
        answers.append(fields);
      closedAfter = !readPdu(fd, fields);
    }
    ::close(fd);
    done_ = true;
  }

  int listener_ = -1;
  quint16 port_ = 0;
  std::thread thread_;
  std::atomic<bool> done_{false};
};

} // namespace

class TestSmppSession : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    if (const QString missing = LocalSmsc::missing(); !missing.isEmpty())
      QFAIL(qPrintable(missing));
  }

  void bindRefusedNamesTheStatus_data() {
    QTest::addColumn<QString>("systemId");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("status");
    QTest::newRow("wrong password") << "brisk"
                                    << "guess"
                                    << "ESME_RINVPASWD";
    QTest::newRow("unknown system_id") << "other"
                                       << "secret"
                                       << "ESME_RINVSYSID";
  }

  void bindRefusedNamesTheStatus() {
    QFETCH(QString, systemId);
    QFETCH(QString, password);
    QFETCH(QString, status);
    LocalSmsc smsc(withAccount());
    SmppSettings account = accountAt(smsc);
    account.systemId = systemId;
    account.password = password;
    SmppSession session(account, quick());
    try {
      session.open();
      QFAIL("the bind was accepted");
    } catch (const SmppError &e) {
      QVERIFY2(
          e.text().startsWith(
              QStringLiteral("The SMSC at 127.0.0.1:%1 refused the bind: %2 (").arg(smsc.port()).arg(status)),
          qPrintable(e.text()));
    }
    QVERIFY(!session.isBound());
    const auto binds = smsc.received(QStringLiteral("bind_transceiver"));
    QCOMPARE(binds.size(), 1);
    QCOMPARE(binds[0][QStringLiteral("system_type")].toString(), QStringLiteral("bulk"));
    QCOMPARE(binds[0][QStringLiteral("interface_version")].toInt(), 0x34);
  }

  void unreachableSmscThrows() {
    quint16 port = 0;
    {
      LocalSmsc smsc;
      port = smsc.port();
    }
    SmppSettings account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = port;
    SmppSession session(account, quick());
    QVERIFY_THROWS_EXCEPTION(SmppError, session.open());
  }

  // Never more parts unanswered than the window, whatever order the answers come in, and each
  // answer goes to the part of its sequence number.
  void windowAndAnswersInAnyOrder_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("order");
    QTest::newRow("window 4, answers in order") << 4 << "in";
    QTest::newRow("window 5, answers reversed") << 5 << "reverse";
    QTest::newRow("window 8, answers shuffled") << 8 << "shuffle";
  }

  void windowAndAnswersInAnyOrder() {
    QFETCH(int, window);
    QFETCH(QString, order);
    LocalSmsc smsc(
        withAccount({{"response_order", order}, {"order_group", window}, {"response_delay_ms", 5}}));
    const SmppSettings account = accountAt(smsc, window);
    SmppSession session(account, quick());
    session.open();
    const int count = 4 * window + 1;
    sendParts(session, account, count);
    Collected got;
    QVERIFY(pumpUntil(session, got, [&] { return got.answers.size() == count; }));

    QCOMPARE(got.answeredTags().size(), count);
    verifyIdsMatch(got, smsc);
    int most = 0;
    for (const QJsonObject &line : smsc.received(QStringLiteral("submit_sm")))
      most = std::max(most, line[QStringLiteral("outstanding")].toInt());
    QCOMPARE(most, window); // the window was used, and never overrun
    if (order != QLatin1String("in")) {
      QList<quint64> tags;
      for (const SmppPartAnswer &answer : got.answers)
        tags.append(answer.tag);
      QVERIFY(!std::is_sorted(tags.begin(), tags.end()));
    }
  }

  // A throttling or queue-full answer: the same part goes again later and is accepted once;
  // the pace is slowed meanwhile.
  void throttledPartsGoAgain() {
    LocalSmsc smsc(withAccount(
        {{"submit_status",
          QJsonObject{{"3", "ESME_RTHROTTLED"}, {"4", "ESME_RTHROTTLED"}, {"7", "ESME_RMSGQFUL"}}}}));
    const SmppSettings account = accountAt(smsc, 2);
    SmppSession session(account, quick());
    session.open();
    sendParts(session, account, 8);
    Collected got;
    bool slowed = false;
    QVERIFY(pumpUntil(session, got, [&] {
      slowed = slowed || session.paceLimit() > 0;
      return got.answers.size() == 8;
    }));
    QVERIFY(slowed);
    for (const SmppPartAnswer &answer : got.answers)
      QCOMPARE(answer.status, 0u);
    QCOMPARE(got.answeredTags().size(), 8);
    verifyIdsMatch(got, smsc);
    const auto byNumber = submitsByNumber(smsc);
    int again = 0;
    for (const auto &lines : byNumber) {
      int accepted = 0;
      for (const QJsonObject &line : lines)
        accepted += line[QStringLiteral("answer")].toInt(-1) == 0 ? 1 : 0;
      QCOMPARE(accepted, 1);
      again += int(lines.size()) - 1;
    }
    QCOMPARE(again, 3);
  }

  // The account's cap: never more submit_sm within a second than it allows, as the SMSC saw them.
  void throughputCapHeld() {
    LocalSmsc smsc(withAccount());
    SmppSettings account = accountAt(smsc, 8);
    account.maxPerSecond = 15;
    SmppSession session(account, quick());
    session.open();
    sendParts(session, account, 40);
    Collected got;
    QVERIFY(pumpUntil(session, got, [&] { return got.answers.size() == 40; }));
    QList<int> at;
    for (const QJsonObject &line : smsc.received(QStringLiteral("submit_sm")))
      at.append(line[QStringLiteral("ms")].toInt());
    QCOMPARE(at.size(), 40);
    // Arrival can bunch up behind the sending moments on a busy machine: a wide margin, still
    // far from the few milliseconds 16 parts take without a cap.
    for (qsizetype first = 0; first + 15 < at.size(); ++first)
      QVERIFY2(at[first + 15] - at[first] >= 500, qPrintable(QStringLiteral("submit %1").arg(first + 1)));
  }

  // A generic_nack to a submit_sm refuses that part with its status; the others go on.
  void genericNackRefusesItsPart() {
    LocalSmsc smsc(withAccount({{"submit_status", QJsonObject{{"2", "generic_nack"}}}}));
    const SmppSettings account = accountAt(smsc, 1);
    SmppSession session(account, quick());
    session.open();
    sendParts(session, account, 3);
    Collected got;
    QVERIFY(pumpUntil(session, got, [&] { return got.answers.size() == 3; }));
    QCOMPARE(got.answers[1].tag, 2u);
    QCOMPARE(got.answers[1].status, smpp::command_status::ESME_RSYSERR);
    QVERIFY(got.answers[1].messageId.isEmpty());
    QCOMPARE(got.answers[0].status, 0u);
    QCOMPARE(got.answers[2].status, 0u);
    QVERIFY(session.isBound());
  }

  // A request of a command the session does not take is refused with generic_nack
  // ESME_RINVCMDID; a PDU of impossible length with generic_nack ESME_RINVCMDLEN, and the stream
  // cannot be read on: the link is dropped.
  void unknownAndCorruptPdusAnsweredWithGenericNack() {
    OddPeer peer;
    SmppSettings account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = peer.port();
    SmppSessionTimings timings = quick();
    timings.reconnect.clear();
    SmppSession session(account, timings);
    session.open();
    Collected got;
    QVERIFY(pumpUntil(session, got, [&] { return peer.done() && !got.linkLost.isEmpty(); }));
    QCOMPARE(peer.answers.size(), 2);
    QCOMPARE(peer.answers[0], (std::array<quint32, 3>{0x80000000, 0x03, 77}));
    QCOMPARE(peer.answers[1], (std::array<quint32, 3>{0x80000000, 0x02, 78}));
    QVERIFY(peer.closedAfter);
    QVERIFY2(got.linkLost.contains(QLatin1String("length")), qPrintable(got.linkLost));
  }

  // A quiet link is checked with enquire_link; the SMSC's own enquire_link is answered (and
  // keeps the link from being quiet).
  void enquireLinkKeepsTheLink_data() {
    QTest::addColumn<int>("smscEvery");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("quiet link: checked") << 0 << "enquire_link";
    QTest::newRow("the SMSC asks: answered") << 50 << "enquire_link_resp";
  }

  void enquireLinkKeepsTheLink() {
    QFETCH(int, smscEvery);
    QFETCH(QString, recorded);
    LocalSmsc smsc(withAccount(smscEvery ? QJsonObject{{"send_enquire_link_ms", smscEvery}} : QJsonObject{}));
    SmppSessionTimings timings = quick();
    timings.enquireLink = 100ms;
    SmppSession session(accountAt(smsc), timings);
    session.open();
    Collected got;
    QVERIFY(pumpUntil(session, got, [&] { return smsc.received(recorded).size() >= 3; }));
    QVERIFY(session.isBound());
    QCOMPARE(smsc.received(QStringLiteral("bind_transceiver")).size(), 1);
  }

  // An enquire_link left unanswered means the link is dead: the session binds again.
  void unansweredEnquireLinkBindsAgain() {
    LocalSmsc smsc(withAccount({{"answer_enquire_link", false}}));
    SmppSessionTimings timings = quick();
    timings.enquireLink = 50ms;
    timings.response = 200ms;
    SmppSession session(accountAt(smsc), timings);
    session.open();
    Collected got;
    QVERIFY(pumpUntil(session, got,
                      [&] { return smsc.received(QStringLiteral("bind_transceiver")).size() >= 2; }));
    QVERIFY(got.linkLost.isEmpty());
  }

  // The SMSC's receipts are answered with deliver_sm_resp and kept for takeReceipts().
  void receiptsAnsweredAndKept() {
    LocalSmsc smsc(withAccount({{"receipts", QJsonObject{{"send", "always"}}}}));
    const SmppSettings account = accountAt(smsc);
    SmppSession session(account, quick());
    session.open();
    sendParts(session, account, 2);
    Collected got;
    QList<DeliveryReceipt> receipts;
    QVERIFY(pumpUntil(session, got, [&] {
      receipts += session.takeReceipts();
      return receipts.size() == 2 && smsc.received(QStringLiteral("deliver_sm_resp")).size() == 2;
    }));
    QSet<QString> ids;
    for (const SmppPartAnswer &answer : got.answers)
      ids.insert(answer.messageId);
    for (const DeliveryReceipt &receipt : receipts) {
      QVERIFY(ids.contains(receipt.messageId));
      QCOMPARE(receipt.outcome, DeliveryReceipt::Outcome::Delivered);
    }
    for (const QJsonObject &line : smsc.received(QStringLiteral("deliver_sm_resp")))
      QCOMPARE(line[QStringLiteral("status")].toInt(), 0);
  }

  // The connection drops mid-run: the parts in the air are unknown and never sent again; the
  // session binds again and every other part goes out once.
  void dropMidRunBindsAgain() {
    LocalSmsc smsc(withAccount({{"drop_after_submits", QJsonArray{6}}, {"response_delay_ms", 20}}));
    const SmppSettings account = accountAt(smsc, 3);
    SmppSession session(account, quick());
    session.open();
    sendParts(session, account, 12);
    Collected got;
    QVERIFY(pumpUntil(session, got, [&] { return got.settled() == 12; }));

    QVERIFY(got.linkLost.isEmpty());
    QVERIFY(got.neverSent.isEmpty());
    QVERIFY(!got.unknown.isEmpty());
    QVERIFY(got.unknown.size() <= 3);
    const auto byNumber = submitsByNumber(smsc);
    for (quint64 tag = 1; tag <= 12; ++tag) {
      const bool unknown = got.unknown.contains(tag);
      QVERIFY2(unknown != got.answeredTags().contains(tag), qPrintable(numberOf(tag)));
      // Never sent twice; an unknown one may have been cut off before the SMSC read it.
      const auto sent = byNumber.value(numberOf(tag)).size();
      QVERIFY(unknown ? sent <= 1 : sent == 1);
    }
    // The part the SMSC dropped the link at is among the unknown ones.
    for (const auto &lines : byNumber)
      if (lines.first()[QStringLiteral("answer")].toString() == QLatin1String("dropped"))
        QVERIFY(got.unknown.contains(
            lines.first()[QStringLiteral("destination_addr")].toString().mid(4).toULongLong()));
    verifyIdsMatch(got, smsc);
    QCOMPARE(smsc.received(QStringLiteral("bind_transceiver")).size(), 2);
  }

  // Binding again fails every try: the link is given up and the parts still queued never left.
  void reconnectingFailsGivesUp() {
    LocalSmsc smsc(withAccount(
        {{"drop_after_submits", QJsonArray{2}}, {"bind_status", QJsonObject{{"2-9", "ESME_RBINDFAIL"}}}}));
    const SmppSettings account = accountAt(smsc, 1);
    SmppSession session(account, quick());
    session.open();
    sendParts(session, account, 5);
    Collected got;
    QVERIFY(pumpUntil(session, got, [&] { return !got.linkLost.isEmpty(); }));
    QVERIFY2(got.linkLost.contains(QLatin1String("ESME_RBINDFAIL")), qPrintable(got.linkLost));
    QCOMPARE(got.answeredTags(), QSet<quint64>{1});
    QCOMPARE(got.unknown, QList<quint64>{2});
    QCOMPARE(got.neverSent, (QList<quint64>{3, 4, 5}));
    QVERIFY(session.isLost());
    QCOMPARE(smsc.received(QStringLiteral("bind_transceiver")).size(), 1 + 3);
  }

  // A wake from another thread ends a long pump at once; a stop ends the wait before binding
  // again, and the link is given up.
  void wakeAndStopEndTheWait() {
    LocalSmsc smsc(withAccount({{"drop_after_submits", QJsonArray{1}}}));
    const SmppSettings account = accountAt(smsc, 1);
    SmppSessionTimings timings = quick();
    timings.reconnect = {std::chrono::hours(1)};
    SmppSession session(account, timings);
    session.open();

    std::thread waker([&] { session.wake(); });
    const SmppSessionEvents woken = session.pump(std::chrono::hours(1));
    waker.join();
    QVERIFY(woken.woken);

    sendParts(session, account, 2);
    Collected got;
    QVERIFY(pumpUntil(session, got, [&] { return !got.unknown.isEmpty(); }));
    QCOMPARE(got.unknown, QList<quint64>{1});
    std::thread stopper([&] { session.stop(); });
    got.add(session.pump(std::chrono::hours(1)));
    stopper.join();
    if (got.linkLost.isEmpty()) // the stop came before the pump began its wait
      got.add(session.pump(std::chrono::hours(1)));
    QVERIFY(!got.linkLost.isEmpty());
    QCOMPARE(got.neverSent, QList<quint64>{2});
    QCOMPARE(smsc.received(QStringLiteral("bind_transceiver")).size(), 1);
  }

  // TLS: the SMSC's certificate is checked; trusted, the session works as over plain TCP.
  void tlsChecksTheCertificate_data() {
    QTest::addColumn<bool>("trusted");
    QTest::newRow("its certificate trusted") << true;
    QTest::newRow("the system's store only") << false;
  }

  void tlsChecksTheCertificate() {
    QFETCH(bool, trusted);
    LocalSmsc smsc(withAccount({{"tls", true}}));
    SmppSettings account = accountAt(smsc);
    account.tls = true;
    SmppSessionTimings timings = quick();
    if (trusted)
      timings.caFile = LocalSmsc::tlsCertificate();
    SmppSession session(account, timings);
    if (!trusted) {
      try {
        session.open();
        QFAIL("an unknown certificate was trusted");
      } catch (const SmppError &e) {
        QVERIFY2(e.text().contains(QLatin1String("not trusted")), qPrintable(e.text()));
      }
      return;
    }
    session.open();
    sendParts(session, account, 3);
    Collected got;
    QVERIFY(pumpUntil(session, got, [&] { return got.answers.size() == 3; }));
    verifyIdsMatch(got, smsc);
    session.close();
    QVERIFY(smsc.waitForCount(QStringLiteral("unbind"), 1));
  }

  // close() unbinds.
  void closeUnbinds() {
    LocalSmsc smsc(withAccount());
    SmppSession session(accountAt(smsc), quick());
    session.open();
    session.close();
    QVERIFY(!session.isBound());
    QVERIFY(smsc.waitForCount(QStringLiteral("unbind"), 1));
  }
};

QTEST_GUILESS_MAIN(TestSmppSession)
#include "test_smpp_session.moc"
