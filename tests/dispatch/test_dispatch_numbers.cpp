// Numbers checked before a message leaves: the form each channel gets, a number the default
// country cannot read recorded not sent while the run goes on, and nobody sent twice in one
// run, also when the run is continued; against a fresh database, the local gateway and the
// simulated modem.
#include "DispatchFixture.h"
#include "GatewayRunCase.h"
#include "GsmTestSetup.h"
#include "JournalReads.h"
#include "ModemSimulator.h"

#include "dispatch/DispatchRun.h"
#include "dispatch/RecipientNumbers.h"
#include "dispatch/ResultLine.h"
#include "dispatch/journal/JournalStates.h"
#include "numbers/PhoneNumbers.h"

#include <QtTest>

using namespace dispatch_test;
using journal::ItemState;

namespace {

const QDateTime stamp(QDate(2026, 3, 14), QTime(15, 9, 26, 500));

} // namespace

class TestDispatchNumbers : public QObject, GatewayRunCase {
  Q_OBJECT

  QStringList requestedPhones() const {
    QStringList phones;
    for (const ReceivedRequest &r : gateway_->requests())
      phones << element(r.body, "PhoneNumber");
    return phones;
  }
  void makeRun() {
    run_ = std::make_unique<DispatchRun>(data_->db, *window_);
    run_->setClock([] { return stamp; });
  }
  // The same person in both groups, written two ways, and a number in each group alone.
  void addTwoGroups() {
    data_->addGroup(1);
    data_->addGroup(2);
    data_->addContact(1, 1, QStringLiteral("8 900 123-45-01"), QStringLiteral("Анна"));
    data_->addContact(2, 1, QStringLiteral("79001234502"), QStringLiteral("Борис"));
    data_->addContact(3, 2, QStringLiteral("+7 (900) 123-45-01"), QStringLiteral("Анна Петровна"));
    data_->addContact(4, 2, QStringLiteral("79001234504"), QStringLiteral("Глеб"));
  }

private slots:
  void initTestCase() { keepTrafficLocal(); }

  void init() {
    makeParts();
    gateway_->answerWith(accepted({57, 0, 1}));
    data_->setLimits(1); // one at a time: a stop falls after a chosen recipient
    // The default country as the settings sub-page stores it, whatever the machine's locale.
    data_->exec(QStringLiteral("UPDATE RB_OPTIONS SET COUNTRY = 'RU'"));
    makeRun();
  }
  void cleanup() { dropParts(); }

  // The gateway gets the number as stored (the default) or its E.164 form.
  void gatewayNumberForm_data() {
    QTest::addColumn<QVariant>("form");
    QTest::addColumn<QString>("sent");
    QTest::newRow("not set") << QVariant() << "8 (900) 123-45-01";
    QTest::newRow("as stored") << QVariant(0) << "8 (900) 123-45-01";
    QTest::newRow("E.164") << QVariant(1) << "+79001234501";
  }
  void gatewayNumberForm() {
    QFETCH(QVariant, form);
    QFETCH(QString, sent);
    data_->exec(QStringLiteral("UPDATE RB_OPTIONS SET PHONEFORM = :F"), {{"F", form}});
    data_->addGroup(1);
    data_->addContact(1, 1, QStringLiteral("8 (900) 123-45-01"), QStringLiteral("Анна"));
    run_->perform();
    QCOMPARE(requestedPhones(), QStringList{sent});
    QCOMPARE(data_->status(1)[0], QVariant(1));
  }

  // A number the default country cannot read is not sent: "not sent" with its own code, a
  // line that says why, and the recipients after it are sent.
  void invalidNumberNotSent_data() {
    QTest::addColumn<QString>("phone");
    QTest::newRow("too short") << "8 900 123-45";
    QTest::newRow("letters") << "8 900 12E-45-03";
    QTest::newRow("short code") << "112";
    QTest::newRow("empty") << "";
  }
  void invalidNumberNotSent() {
    QFETCH(QString, phone);
    data_->addGroup(1);
    data_->addContact(1, 1, QStringLiteral("79001234501"), QStringLiteral("Анна"));
    data_->addContact(2, 1, phone, QStringLiteral("Борис"));
    data_->addContact(3, 1, QStringLiteral("79001234503"), QStringLiteral("Вера"));
    run_->perform();
    QCOMPARE(requestedPhones(), (QStringList{"79001234501", "79001234503"}));
    QCOMPARE(data_->status(2), (Status{2, stamp.date(), stamp.time(), 0, kInvalidNumberError, QVariant()}));
    QCOMPARE(data_->status(3)[0], QVariant(1));
    const QString reason = PhoneNumbers(QStringLiteral("RU")).check(phone).reason;
    QVERIFY(!reason.isEmpty());
    QCOMPARE(window_->lines().value(1), result_line::invalidNumber(QStringLiteral("Hi Борис"), phone, reason));
    QCOMPARE(itemState(data_->db, run_->lastRun(), 2), QVariant(int(ItemState::Refused)));
    QCOMPARE(runState(data_->db, run_->lastRun()), int(journal::RunState::Finished));
    const RunCounts counts = window_->counts();
    QCOMPARE(counts.accepted, 2);
    QCOMPARE(counts.refused, 1);
    QCOMPARE(counts.waiting, 0);
  }

  // An all-groups run reaches the person in both groups once: the first in the query's
  // order gets the message, the other is skipped with a line naming who got it.
  void duplicatesAcrossGroups() {
    addTwoGroups();
    run_->perform();
    QCOMPARE(requestedPhones(), (QStringList{"8 900 123-45-01", "79001234502", "79001234504"}));
    const QMap<int, int> states = itemStates(data_->db, run_->lastRun());
    QCOMPARE(states.value(1), int(ItemState::Accepted));
    QCOMPARE(states.value(3), int(ItemState::Skipped));
    QCOMPARE(states.value(4), int(ItemState::Accepted));
    QCOMPARE(data_->status(3), (Status{2, QVariant(), QVariant(), 0, 0, QVariant()})); // the reset's
    QVERIFY(window_->lines().contains(result_line::alreadySent(
        QStringLiteral("Hi Анна Петровна"), QStringLiteral("+7 (900) 123-45-01"), QStringLiteral("Анна"))));
    QCOMPARE(window_->counts().waiting, 0);
  }

  // A run stopped after its first recipient and continued: the duplicate is still skipped.
  void duplicatesAcrossContinue() {
    addTwoGroups();
    window_->onLine = [this](int index) {
      if (index == 0)
        run_->requestStop();
    };
    run_->perform();
    QCOMPARE(requestedPhones(), QStringList{"8 900 123-45-01"});
    const qint32 runId = run_->lastRun();
    window_->onLine = nullptr;
    run_->setRequest({RunRequest::Kind::Continue, runId, journal::UnknownChoice::Leave});
    run_->perform();
    QCOMPARE(run_->lastRun(), runId);
    QCOMPARE(requestedPhones(), (QStringList{"8 900 123-45-01", "79001234502", "79001234504"}));
    QCOMPARE(itemState(data_->db, runId, 3), QVariant(int(ItemState::Skipped)));
    QVERIFY(window_->lines().contains(result_line::alreadySent(
        QStringLiteral("Hi Анна Петровна"), QStringLiteral("+7 (900) 123-45-01"), QStringLiteral("Анна"))));
  }

  // The modem dials a number written the Russian national way as the international number:
  // "8 900 123-45-67" leaves as 79001234567 with the international type of address (91).
  void modemDialsInternationalNumber() {
    PrivatePortMap ports;
    ModemSimulator modem;
    ports.map(2, modem.devicePath());
    data_->addGroup(1);
    data_->addContact(1, 1, QStringLiteral("8 900 123-45-67"), QStringLiteral("Анна"));
    window_->inputs = runInputs(data_->db, QStringLiteral("Hi"), dispatch_channel::Modem, 2);
    run_->perform();
    const QList<ModemSimulator::Message> messages = modem.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].number, QStringLiteral("79001234567"));
    // SMS-SUBMIT, reference 0, 11 digits, type 91, the digits in swapped semi-octets
    QVERIFY2(messages[0].pdu.startsWith("0011000B919700214365F7"), messages[0].pdu.constData());
    QCOMPARE(data_->status(1)[0], QVariant(1));
  }
};

QTEST_GUILESS_MAIN(TestDispatchNumbers)
#include "test_dispatch_numbers.moc"
