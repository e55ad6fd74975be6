// The test message box of the sending page: its send button against the local gateway, the
// modem simulator and the local SMSC, failures through the general error report. The send runs off the
// window thread: while the gateway or the modem holds it the window goes on, Esc or closing
// the page ends it at once with nothing shown, and a released answer is shown.
#include "GatewayFolder.h"
#include "GsmTestSetup.h"
#include "LocalGateway.h"
#include "ModemSimulator.h"
#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"
#include "data/Query.h"
#include "data/TDModule.h"
#include "gui/base/ErrorReport.h"
#include "gui/sending/GsmSubPage.h"
#include "gui/sending/SendingPage.h"
#include "gui/sending/SmppSubPage.h"
#include "gui/sending/TestMessageController.h"
#include "numbers/OptOutList.h"
#include "support/LocalSmsc.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QJsonArray>
#include <QScopeGuard>
#include <QtTest>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// The built-in texts: the test's language keeps them but for the port's failures.
const LangConstants &texts() {
  static const LangConstants builtin;
  return builtin;
}

QString refused(const QString &answer) {
  return GetIniText(texts().stTestRefused).arg(answer);
}

// Notes whether the search button was usable each time the wait cursor came or went.
class WatchingDialogs : public ScriptedDialogs {
public:
  QPushButton *watched = nullptr;
  QList<bool> enabledAtCursor;
  void setWaitCursor(bool on) override {
    if (watched)
      enabledAtCursor << watched->isEnabled();
    ScriptedDialogs::setWaitCursor(on);
  }
};

// A gateway answer held until the test lets it go.
class HeldAnswer {
public:
  explicit HeldAnswer(CannedAnswer answer) : answer_(std::move(answer)) {}
  CannedAnswer operator()() {
    std::unique_lock lock(mutex_);
    ++held_;
    changed_.wait(lock, [this] { return released_; });
    return answer_;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }
  int held() {
    std::lock_guard lock(mutex_);
    return held_;
  }

private:
  CannedAnswer answer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  int held_ = 0;
};

// How a held send ends.
enum class Ending { Released, Escape, PageClosed };

} // namespace

Q_DECLARE_METATYPE(Ending)

class TestTestMessageBox : public QObject {
  Q_OBJECT

  std::unique_ptr<PrivatePortMap> ports_;
  std::unique_ptr<WatchingDialogs> dialogs_;
  CurrentLanguage language_;
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<TDModule> module_;
  std::unique_ptr<SendingPage> page_;
  std::unique_ptr<TestMessageController> controller_;

  // The page over a database whose options row has the given serial parity.
  void openPage(int parity = 0) {
    db_ = std::make_unique<TestDatabase>();
    module_ = std::make_unique<TDModule>();
    module_->openAt(db_->path());
    Query set(module_->IBTrDef, "UPDATE RB_OPTIONS SET COMPARITY = :P");
    set.setParam("P", parity);
    set.execute();
    module_->IBTrDef.commit();
    module_->openAt(db_->path());
    page_ = std::make_unique<SendingPage>(*dialogs_, language_);
    page_->gsmPage->setOptions(&module_->IBOptions);
    page_->PCSet->setTabVisible(SendingPage::ModemIndex, true);
    page_->mkePhone->setText("79001234567");
    page_->memoSMS->setPlainText("Test");
    controller_ = std::make_unique<TestMessageController>(*page_, &module_->IBOptions, *dialogs_, language_);
    dialogs_->watched = page_->gsmPage->butAuto;
  }
  void useModem(int item) {
    page_->PCSet->setCurrentIndex(SendingPage::ModemIndex);
    page_->gsmPage->GetListPorts();
    QVERIFY(QTest::qWaitFor([this] { return !page_->gsmPage->working(); }));
    dialogs_->enabledAtCursor.clear(); // the list's own cursor is not the send's
    page_->gsmPage->cbxCOM->setCurrentIndex(item);
  }
  // Clicks the send button and waits for the send to end.
  void send() {
    QSignalSpy ended(controller_.get(), &TestMessageController::sendEnded);
    QTest::mouseClick(page_->butSend, Qt::LeftButton);
    QVERIFY(ended.wait(60000));
  }
  // Ends a held send as asked; true when it ended.
  bool endHeld(Ending ending, HeldAnswer *answer) {
    switch (ending) {
    case Ending::Released:
      answer->release();
      break;
    case Ending::Escape:
      QTest::keyClick(page_->memoSMS, Qt::Key_Escape);
      break;
    case Ending::PageClosed:
      controller_.reset(); // stops and joins the send
      page_.reset();
      return true;
    }
    return QTest::qWaitFor([this] { return !controller_->sending(); }, 60000);
  }

private slots:
  void init() {
    ports_ = std::make_unique<PrivatePortMap>();
    dialogs_.reset();
    dialogs_ = std::make_unique<WatchingDialogs>();
    auto language = std::make_shared<LanguageSet>();
    language->texts.stAuto = QStringLiteral(u"Автопоиск");
    language->texts.erFindPort = QStringLiteral(u"Модем не найден");
    language->texts.erPortFalse = QStringLiteral(u"Порт не открылся");
    language->texts.erSetState = QStringLiteral(u"Параметры порта не приняты");
    language_.replace(language);
  }
  void cleanup() {
    controller_.reset();
    page_.reset();
    module_.reset();
    db_.reset();
    dialogs_.reset();
    ports_.reset();
  }

  // Every outcome is shown, in a box titled "Brisklane".
  void gateway_data() {
    QTest::addColumn<CannedAnswer>("answer");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("fault") << LocalGateway::soapFault(QStringLiteral(u"Неверный пароль"))
                           << QStringList{refused(QStringLiteral(u"Неверный пароль"))};
    QTest::newRow("not accepted") << LocalGateway::soapAnswer("SendSMS", {"0", "-1"})
                                  << QStringList{refused(QStringLiteral("0, -1"))};
    QTest::newRow("accepted") << LocalGateway::soapAnswer("SendSMS", {"57", "0", "1"})
                              << QStringList{texts().stTestAccepted.arg(57)};
  }
  void gateway() {
    QFETCH(CannedAnswer, answer);
    QFETCH(QStringList, shown);
    LocalGateway server;
    GatewayFolder folder(server.url());
    server.answerWith(answer);
    openPage();
    page_->edLoginSh->setText("login");
    page_->edPassSh->setText("secret");
    page_->cbFlash->setChecked(true); // the gateway has no flash messages: sent as usual
    send();
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(LocalGateway::argumentOf(server.requests().first(), "Login"), QByteArray("login"));
    QCOMPARE(dialogs_->messageTexts(), shown);
    QCOMPARE(dialogs_->shown.first().title, QStringLiteral("Brisklane"));
    QCOMPARE(dialogs_->waitCursorDepth, 0);
  }

  // A number on the opt-out list, written another way: the operator is asked first, and
  // only a yes sends.
  void optedOutNumberAsksFirst_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
  }
  void optedOutNumberAsksFirst() {
    QFETCH(bool, yes);
    LocalGateway server;
    GatewayFolder folder(server.url());
    server.answerWith(LocalGateway::soapAnswer("SendSMS", {"57", "0", "1"}));
    openPage();
    OptOutList::add(module_->KyvBase, {"8 900 123-45-67"}, QDateTime::currentDateTime());
    page_->mkePhone->setText("+7 (900) 123 45 67");
    dialogs_->confirmAnswers.enqueue(yes);
    if (yes) {
      send();
    } else {
      QTest::mouseClick(page_->butSend, Qt::LeftButton);
      QVERIFY(!controller_->sending());
    }
    QCOMPARE(dialogs_->shown.first().kind, QStringLiteral("confirm"));
    QVERIFY(dialogs_->shown.first().text.contains("+7 (900) 123 45 67"));
    QCOMPARE(server.requests().size(), yes ? 1 : 0);
    QCOMPARE(dialogs_->shown.size(), yes ? 2 : 1);
  }

  // The typed number is read for the default country: the gateway gets it in the form the
  // settings choose; one that is not valid there is not sent, and the operator is told why.
  void numberReadForTheDefaultCountry_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("form");
    QTest::addColumn<QByteArray>("sent"); // empty: nothing sent
    QTest::newRow("as stored") << "8 (900) 123-45-67" << 0 << QByteArray("8 (900) 123-45-67");
    QTest::newRow("E.164") << "8 (900) 123-45-67" << 1 << QByteArray("+79001234567");
    QTest::newRow("too short") << "8 900 12" << 0 << QByteArray();
    QTest::newRow("letters") << "8 900 CALL ME" << 1 << QByteArray();
  }
  void numberReadForTheDefaultCountry() {
    QFETCH(QString, typed);
    QFETCH(int, form);
    QFETCH(QByteArray, sent);
    LocalGateway server;
    GatewayFolder folder(server.url());
    server.answerWith(LocalGateway::soapAnswer("SendSMS", {"57", "0", "1"}));
    openPage();
    Query set(module_->IBTrDef, "UPDATE RB_OPTIONS SET COUNTRY = 'RU', PHONEFORM = :F");
    set.setParam("F", form);
    set.execute();
    module_->IBTrDef.commit();
    module_->IBOptions.refresh();
    page_->mkePhone->setText(typed);
    if (sent.isEmpty()) {
      QTest::mouseClick(page_->butSend, Qt::LeftButton);
      QVERIFY(!controller_->sending());
      QVERIFY(server.requests().isEmpty());
      QCOMPARE(dialogs_->shown.size(), 1);
      QVERIFY2(dialogs_->shown.first().text.contains(typed), qPrintable(dialogs_->shown.first().text));
      return;
    }
    send();
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(LocalGateway::argumentOf(server.requests().first(), "PhoneNumber"), sent);
  }

  // A held gateway answer: the window's timer keeps firing; Esc or closing the page ends the
  // send with nothing shown, the released answer is shown.
  void heldGatewayAnswer_data() {
    QTest::addColumn<Ending>("ending");
    QTest::newRow("released") << Ending::Released;
    QTest::newRow("Esc") << Ending::Escape;
    QTest::newRow("page closed") << Ending::PageClosed;
  }
  void heldGatewayAnswer() {
    QFETCH(Ending, ending);
    // The answer outlives the server, whose connection thread it lets go first.
    HeldAnswer answer(LocalGateway::soapAnswer("SendSMS", {"57", "0", "1"}));
    LocalGateway server;
    const auto letGo = qScopeGuard([&answer] { answer.release(); });
    GatewayFolder folder(server.url());
    server.setResponder([&answer](const ReceivedRequest &) { return answer(); });
    openPage();
    QTimer ticker;
    int ticks = 0;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    QTest::mouseClick(page_->butSend, Qt::LeftButton);
    QTRY_COMPARE(answer.held(), 1);
    const int before = ticks;
    QTRY_VERIFY(ticks >= before + 10);
    QVERIFY(controller_->sending());
    QCOMPARE(dialogs_->waitCursorDepth, 1);
    QVERIFY(endHeld(ending, &answer));
    const QStringList shown =
        ending == Ending::Released ? QStringList{texts().stTestAccepted.arg(57)} : QStringList{};
    QCOMPARE(dialogs_->messageTexts(), shown);
    QCOMPARE(dialogs_->waitCursorDepth, 0);
  }

  // A search over modems that stay silent: the window goes on, Esc ends the search at once
  // with the ports closed, nothing shown and the search button back.
  void heldModemSearch() {
    std::vector<std::unique_ptr<ModemSimulator>> silent;
    for (int n = 1; n <= 5; ++n) {
      silent.push_back(std::make_unique<ModemSimulator>(ModemSimulator::Behaviour::Silent));
      ports_->map(n, silent.back()->devicePath());
    }
    openPage();
    useModem(0);
    QTimer ticker;
    int ticks = 0;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    QTest::mouseClick(page_->butSend, Qt::LeftButton);
    QTRY_VERIFY(!silent.front()->commands().isEmpty());
    const int before = ticks;
    QTRY_VERIFY(ticks >= before + 10);
    QVERIFY(controller_->sending());
    QVERIFY(!page_->gsmPage->butAuto->isEnabled());
    QVERIFY(endHeld(Ending::Escape, nullptr));
    QVERIFY(dialogs_->shown.isEmpty());
    QVERIFY(silent.back()->commands().isEmpty()); // the search went no further
    QVERIFY(page_->gsmPage->butAuto->isEnabled());
    QCOMPARE(page_->gsmPage->cbxCOM->currentIndex(), 0);
    QCOMPARE(GetListPorts(), (QList<int>{1, 2, 3, 4, 5})); // every port closed again
    QCOMPARE(dialogs_->waitCursorDepth, 0);
  }

  void modemRefusalIsShown() {
    ModemSimulator modem;
    modem.refusePdu(0, "+CMS ERROR: 500\r\n");
    ports_->map(1, modem.devicePath());
    openPage();
    useModem(1);
    send();
    QCOMPARE(dialogs_->shown.size(), 1);
    QCOMPARE(dialogs_->shown.first().title, QStringLiteral("Brisklane"));
    QVERIFY2(dialogs_->shown.first().text.startsWith(GetIniText(texts().stTestModemRefused).arg(22).left(20)),
             qPrintable(dialogs_->shown.first().text));
    QVERIFY2(dialogs_->shown.first().text.contains("+CMS ERROR: 500"),
             qPrintable(dialogs_->shown.first().text));
  }

  // Over the SMPP account the sub-page stored: the bind and the message carry it, the number
  // leaves as E.164 digits, and what the SMSC answered is shown.
  void smpp_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("submitStatus"); // the SMSC's answer to the message; empty: accepted
    QTest::addColumn<QString>("shown");        // the start of the text shown
    QTest::newRow("accepted") << "secret"
                              << "" << texts().stTestSmppAccepted.arg(1).arg("29");
    QTest::newRow("refused") << "secret"
                             << "ESME_RINVDSTADR" << refused("ESME_RINVDSTADR");
    QTest::newRow("wrong password") << "guess"
                                    << "" << texts().erSmppBind;
  }
  void smpp() {
    QFETCH(QString, password);
    QFETCH(QString, submitStatus);
    QFETCH(QString, shown);
    if (const QString missing = LocalSmsc::missing(); !missing.isEmpty())
      QFAIL(qPrintable(missing));
    QJsonObject scenario{
        {"accounts", QJsonArray{QJsonObject{{"system_id", "brisk"}, {"password", "secret"}}}},
        {"first_id", 41}};
    if (!submitStatus.isEmpty())
      scenario["submit_status"] = QJsonObject{{"1", submitStatus}};
    LocalSmsc smsc(scenario);
    openPage();
    SmppSettings account;
    account.host = smsc.host();
    account.port = smsc.port();
    account.systemId = "brisk";
    account.password = password;
    account.systemType = "TEST";
    account.sourceAddress = "Shop";
    account.sourceTon = 5;
    account.sourceNpi = 0;
    account.reports = true;
    page_->smppPage->setOptions(&module_->IBOptions);
    page_->smppPage->showSettings(account);
    page_->smppPage->butSaveSmppClick();
    page_->PCSet->setCurrentIndex(SendingPage::SmppIndex);
    page_->mkePhone->setText("8 (900) 123-45-67");
    send();
    QCOMPARE(dialogs_->shown.size(), 1);
    QVERIFY2(dialogs_->shown.first().text.startsWith(shown), qPrintable(dialogs_->shown.first().text));
    QCOMPARE(dialogs_->waitCursorDepth, 0);

    const LocalSmsc::Records binds = smsc.received("bind_transceiver");
    QVERIFY(!binds.isEmpty());
    QCOMPARE(binds.first()["system_id"].toString(), QString("brisk"));
    QCOMPARE(binds.first()["password"].toString(), password);
    QCOMPARE(binds.first()["system_type"].toString(), QString("TEST"));
    const LocalSmsc::Records submits = smsc.received("submit_sm");
    QCOMPARE(submits.size(), password == "secret" ? 1 : 0);
    if (submits.isEmpty())
      return;
    QCOMPARE(submits.first()["destination_addr"].toString(), QString("79001234567"));
    QCOMPARE(submits.first()["source_addr"].toString(), QString("Shop"));
    QCOMPARE(submits.first()["source_addr_ton"].toInt(), 5);
    QCOMPARE(submits.first()["registered_delivery"].toInt(), 1);
    QCOMPARE(submits.first()["text"].toString(), QString("Test"));
  }

  void settingsSubPageSendsNothing() {
    LocalGateway server;
    GatewayFolder folder(server.url());
    ModemSimulator modem;
    ports_->map(1, modem.devicePath());
    openPage();
    page_->PCSet->setCurrentIndex(SendingPage::SettingsIndex);
    controller_->butSendClick();
    QVERIFY(server.requests().isEmpty());
    QVERIFY(modem.commands().isEmpty());
    QVERIFY(dialogs_->shown.isEmpty());
  }

  void searchSelectsThePortFound() {
    ModemSimulator modem;
    ports_->map(2, modem.devicePath());
    openPage();
    useModem(0);
    send();
    QCOMPARE(dialogs_->messageTexts(), QStringList{texts().stTestModemAccepted.arg(1)});
    QCOMPARE(modem.messages().size(), 1);
    QCOMPARE(page_->gsmPage->cbxCOM->currentText(), QStringLiteral("COM2"));
    QCOMPARE(page_->gsmPage->selectedPortNumber(), 2);
    // Off while the search ran, back afterwards.
    QCOMPARE(dialogs_->enabledAtCursor, (QList<bool>{false, false}));
    QVERIFY(page_->gsmPage->butAuto->isEnabled());
  }

  void portFoundButNotListed() {
    ModemSimulator modem;
    openPage();
    useModem(0); // the list holds the search item alone
    ports_->map(2, modem.devicePath());
    send();
    QCOMPARE(modem.messages().size(), 1);
    QCOMPARE(page_->gsmPage->cbxCOM->currentIndex(), -1);
    QVERIFY(page_->gsmPage->butAuto->isEnabled());
  }

  void storedParity_data() {
    QTest::addColumn<int>("parity");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("code 7 runs with no parity") << 7 << QStringList{texts().stTestModemAccepted.arg(1)};
    QTest::newRow("even parity, which the line refuses")
        << 2 << QStringList{QStringLiteral(u"Параметры порта не приняты\r\nError code: 3")};
  }
  void storedParity() {
    QFETCH(int, parity);
    QFETCH(QStringList, shown);
    ModemSimulator modem;
    ports_->map(3, modem.devicePath());
    openPage(parity);
    useModem(1); // COM3 chosen
    send();
    QCOMPARE(dialogs_->messageTexts(), shown);
    QCOMPARE(modem.messages().size(), shown.first().startsWith(texts().stTestModemAccepted.left(5)) ? 1 : 0);
    QCOMPARE(dialogs_->enabledAtCursor, (QList<bool>{false, false})); // no search: left as it was
    QCOMPARE(dialogs_->waitCursorDepth, 0);
  }

  void longLatinTextGoesOutInTwoParts() {
    ModemSimulator modem;
    ports_->map(1, modem.devicePath());
    openPage();
    useModem(1);
    page_->memoSMS->setPlainText(QString(200, u'b'));
    send();
    const QList<ModemSimulator::Message> got = modem.messages();
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0].text, "(1/2)" + QString(135, u'b'));
    QCOMPARE(got[1].text, "(2/2)" + QString(65, u'b'));
  }

  void noModemAnywhere() {
    openPage();
    useModem(0);
    send();
    QCOMPARE(dialogs_->messageTexts(), QStringList{QStringLiteral(u"Модем не найден\r\nError code: 2")});
    QCOMPARE(dialogs_->shown.first().title, QStringLiteral("Brisklane"));
    QVERIFY(page_->gsmPage->butAuto->isEnabled());
    QCOMPARE(page_->gsmPage->cbxCOM->currentIndex(), 0);
    QCOMPARE(dialogs_->waitCursorDepth, 0);
  }
};

int main(int argc, char **argv) {
  ErrorReportingApplication app(argc, argv);
  TestTestMessageBox test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_test_message_box.moc"
