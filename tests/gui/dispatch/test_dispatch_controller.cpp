// The start button and the run it starts, in the main window: what the dispatch page shows,
// stopping, the timer's disarm, closing the window during a run, modem and database errors.
#include "../contacts/ContactsFixture.h"
#include "GsmTestSetup.h"
#include "LocalGateway.h"
#include "ModemSimulator.h"

#include "common/LangConstants.h"
#include "dispatch/TSmsThread.h"
#include "gui/dispatch/ArmedTimer.h"
#include "gui/dispatch/DispatchController.h"
#include "gui/dispatch/DispatchPage.h"
#include "gui/message/MessagePage.h"
#include "gui/sending/GsmSubPage.h"
#include "gui/sending/SendingPage.h"
#include "gui/sending/SmppSubPage.h"
#include "numbers/OptOutList.h"
#include "support/LocalSmsc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

QByteArray sendAnswer(const QList<int> &items) {
  QByteArray ints;
  for (int i : items)
    ints += "<int>" + QByteArray::number(i) + "</int>";
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
         "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><SendSMSResponse "
         "xmlns=\"http://sms.test/ns\"><SendSMSResult>" +
         ints + "</SendSMSResult></SendSMSResponse></soap:Body></soap:Envelope>";
}

CannedAnswer accepted(const QList<int> &items) {
  return {200, "OK", "text/xml; charset=utf-8", sendAnswer(items)};
}

class FakeTimer : public ArmedTimer {
public:
  int armed = 0;
  int disarmed = 0;
  bool disarmIfArmed() override {
    if (armed == 0)
      return false;
    armed = 0;
    ++disarmed;
    return true;
  }
};

constexpr int runTimeout = 60000;

} // namespace

class TestDispatchController : public QObject {
  Q_OBJECT

  TestDatabase database_;
  std::unique_ptr<ContactsFixture> f_;
  std::unique_ptr<LocalGateway> gateway_;
  std::unique_ptr<PrivatePortMap> ports_;
  int group_ = 0;
  QList<int> ids_;

  DispatchController &controller() { return *f_->window->dispatchController(); }
  DispatchPage &page() { return *f_->window->TS5; }
  QString caption() { return page().tbStart->text(); }

  // Presses start and waits for the run's end to be shown.
  void runToEnd() {
    QSignalSpy ended(&controller(), &DispatchController::runEnded);
    QTest::mouseClick(page().tbStart, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, runTimeout);
  }
  QVariantList status(int id) {
    QVariantList s;
    for (const char *column : {"SEND", "PARTSEND", "FERROR", "IDMESSAGE"})
      s << f_->scalar(QStringLiteral("SELECT %1 FROM CONTACTS WHERE ID = :ID").arg(column), {{"ID", id}});
    return s;
  }
  QStringList dialogTexts() { return f_->dialogs.messageTexts(); }

  // The gateway holds the second recipient's request (inHand rises) until release; every
  // request is accepted as number 60.
  void holdSecondRecipient(QSemaphore &inHand, QSemaphore &release) {
    gateway_->setResponder([&inHand, &release](const ReceivedRequest &r) {
      if (r.body.contains("79001234502")) {
        inHand.release();
        release.acquire();
      }
      return accepted({60, 0, 1});
    });
  }

private slots:
  void initTestCase() {
    qputenv("no_proxy", "127.0.0.1,localhost");
    qputenv("NO_PROXY", "127.0.0.1,localhost");
  }

  void init() {
    ports_ = std::make_unique<PrivatePortMap>();
    gateway_ = std::make_unique<LocalGateway>();
    gateway_->answerWith(accepted({57, 0, 2}));
    f_ = std::make_unique<ContactsFixture>(database_);
    f_->folder.writeText("kyv.ini",
                         QStringLiteral("[params]\r\nLang=English\r\n[gateway]\r\nUrl=%1\r\nNamespace=http://"
                                        "sms.test/ns\r\n")
                             .arg(gateway_->url()));
    group_ = f_->addGroup(QStringLiteral("Clients"));
    ids_.clear();
    for (int i = 1; i <= 4; ++i)
      ids_ << f_->addContact(group_, QStringLiteral("Name%1").arg(i), QStringLiteral("7900123450%1").arg(i),
                             3, 7);
    f_->addContact(f_->addGroup(QStringLiteral("Others")), QStringLiteral("Other"),
                   QStringLiteral("79009999999"), 3, 7);
    // One message at a time: the tests hold or stop a run at a chosen recipient.
    f_->execute(QStringLiteral("UPDATE RB_OPTIONS SET INFLIGHT = 1"));
    f_->reload();
    f_->window->Selection.cbGroupClick(true, group_);
    f_->window->TS2->mmTemplate->setPlainText(QStringLiteral("Hello [NAM]"));
    f_->window->TS4->edLoginSh->setText(QStringLiteral("shop"));
    f_->window->TS4->edPassSh->setText(QStringLiteral("pw"));
    f_->window->lbContactsClick(f_->window->lbSend); // the dispatch page shows
  }

  void cleanup() {
    f_.reset();
    gateway_.reset();
    ports_.reset();
  }

  // A whole run: the lines, the progress bar, the caption, the rows and the contact list.
  void runShowsLinesAndRows() {
    const QString before = caption();
    QSemaphore release;
    QString midRunCaption;
    gateway_->setResponder([&](const ReceivedRequest &r) {
      if (r.body.contains("79001234501"))
        release.acquire();
      return accepted({57, 0, 2});
    });
    QSignalSpy ended(&controller(), &DispatchController::runEnded);
    f_->window->StatusPanel1->setText(QStringLiteral("old"));
    QTest::mouseClick(page().tbStart, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(gateway_->requests().size(), 1, runTimeout);
    QCOMPARE(caption(), f_->texts().stStop);
    QCOMPARE(page().pbSend->maximum(), 4);
    // The live figures: one message in the air, no pace known yet.
    QCOMPARE(page().lbRunFigures->text(),
             f_->texts().stRunFigures.arg(1).arg(QLocale().toString(0.0, 'f', 1), "-"));
    QVERIFY(f_->window->StatusPanel1->text().isEmpty());
    QVERIFY(controller().running());
    release.release();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, runTimeout);
    QCOMPARE(caption(), before);
    QCOMPARE(page().pbSend->value(), 4);
    const QStringList lines = page().mmResult->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0],
             QStringLiteral(u"Сообщение \"Hello Name1\" доставлено успешно. Номер телефона: 79001234501"));
    for (int id : ids_)
      QCOMPARE(status(id), (QVariantList{1, 2, 0, 57}));
    QCOMPARE(f_->dialogs.waitCursorDepth, 0);
    QVERIFY(dialogTexts().isEmpty());
    // The contact list was reopened at the end: it shows the new status.
    f_->selectGroup(group_);
    QCOMPARE(f_->module->IBContacts.value(QStringLiteral("SEND")).toInt(), 1);
  }

  // The failure line's CR LF shows as two lines of the result list.
  void failureLineShowsAsTwoLines() {
    gateway_->answerWith(accepted({57, 0}));
    f_->window->Selection.setCurrentFilter(QStringLiteral("NAME = 'Name2'"));
    runToEnd();
    QCOMPARE(page().mmResult->toPlainText(),
             QStringLiteral(
                 u"При отправке сообщения \"Hello Name2\" произошла ошибка. Номер телефона: 79001234502\n"
                 u"Ответ оператора: "));
    QCOMPARE(page().mmResult->document()->blockCount(), 2);
    QCOMPARE(status(ids_[1]), (QVariantList{2, 0, 1000, QVariant()}));
    QCOMPARE(status(ids_[0]), (QVariantList{3, QVariant(), 7, QVariant()}));
  }

  // Pressing start during a run: the recipient in hand is finished, the stop message shows,
  // the rest keep the reset's status; the next press starts a new run.
  void stopDuringRun() {
    QSemaphore inHand, release;
    holdSecondRecipient(inHand, release);
    QSignalSpy ended(&controller(), &DispatchController::runEnded);
    QTest::mouseClick(page().tbStart, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(inHand.available() > 0, runTimeout); // the window keeps serving the run
    QTest::mouseClick(page().tbStart, Qt::LeftButton);            // stop
    release.release();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, runTimeout);
    QCOMPARE(dialogTexts(), QStringList{f_->texts().stASendStop});
    QCOMPARE(status(ids_[1]), (QVariantList{1, 1, 0, 60}));
    QCOMPARE(status(ids_[2]), (QVariantList{2, 0, 0, QVariant()}));
    QCOMPARE(status(ids_[3]), (QVariantList{2, 0, 0, QVariant()}));
    QCOMPARE(page().mmResult->document()->blockCount(), 2);
    QVERIFY(!controller().run().stopRequested());
    gateway_->answerWith(accepted({61, 0, 1}));
    runToEnd();
    QCOMPARE(status(ids_[3]), (QVariantList{1, 1, 0, 61}));
  }

  // The operator applies another language while a run goes: the page's figures and the
  // run's closing message stay in the language the run started with; the next run speaks
  // the new one.
  void languageAppliedDuringRunStaysOutOfIt() {
    QSemaphore inHand, release;
    holdSecondRecipient(inHand, release);
    const SharedLanguage started = f_->language.set();
    QCOMPARE(started->name, QStringLiteral("English"));
    QSignalSpy ended(&controller(), &DispatchController::runEnded);
    QTest::mouseClick(page().tbStart, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(inHand.available() > 0, runTimeout);
    SendingPage &sending = *f_->window->TS4;
    sending.cbxLang->setCurrentIndex(sending.cbxLang->findText(QStringLiteral("Russian")));
    sending.butApply->click();
    const SharedLanguage applied = f_->language.set();
    QCOMPARE(applied->name, QStringLiteral("Russian"));
    QVERIFY(applied->texts.stASendStop != started->texts.stASendStop);
    QVERIFY(applied->texts.stRunSummary != started->texts.stRunSummary);
    QTest::mouseClick(page().tbStart, Qt::LeftButton); // stop
    release.release();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, runTimeout);
    QCOMPARE(dialogTexts(), QStringList{started->texts.stASendStop});
    // The figures in the run's own words, with whatever counts it ended on.
    const auto inWordsOf = [this](const SharedLanguage &language) {
      static const QRegularExpression number(QStringLiteral("\\d+"));
      QStringList counts;
      for (const QRegularExpressionMatch &m : number.globalMatch(page().lbRunSummary->text()))
        counts << m.captured();
      return counts.size() == 3 ? language->texts.stRunSummary.arg(counts[0], counts[1], counts[2])
                                : QString();
    };
    QCOMPARE(page().lbRunSummary->text(), inWordsOf(started));

    f_->dialogs.clear();
    gateway_->answerWith(accepted({61, 0, 1}));
    runToEnd();
    QCOMPARE(page().lbRunSummary->text(), applied->texts.stRunSummary.arg(4).arg(0).arg(0));
    QVERIFY(dialogTexts().isEmpty());
  }

  // While the timer is armed a press disarms it and starts nothing.
  void pressDisarmsTheTimer() {
    FakeTimer timer;
    timer.armed = 1;
    controller().setArmedTimer(&timer);
    QTest::mouseClick(page().tbStart, Qt::LeftButton);
    QCOMPARE(timer.disarmed, 1);
    QVERIFY(!controller().running());
    QTest::qWait(50);
    QVERIFY(gateway_->requests().isEmpty());
    runToEnd(); // no longer armed: a run
    QCOMPARE(gateway_->requests().size(), 4);
    controller().setArmedTimer(nullptr);
  }

  // The timer's firing wakes the worker as the button does.
  void startRunFromTheTimer() {
    QSignalSpy ended(&controller(), &DispatchController::runEnded);
    QVERIFY(controller().startRun());
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, runTimeout);
    QCOMPARE(gateway_->requests().size(), 4);
  }

  // A run the timer starts leaves out a number on the opt-out list, written another way, and
  // the summary under the result list counts it.
  void timerRunLeavesOutTheOptedOut() {
    OptOutList::add(f_->module->KyvBase, {QStringLiteral("+7 (900) 123-45-02")}, QDateTime::currentDateTime());
    // The database serves the later cases too.
    const auto emptyList = qScopeGuard([this] { f_->execute(QStringLiteral("DELETE FROM OPT_OUTS")); });
    QSignalSpy ended(&controller(), &DispatchController::runEnded);
    QVERIFY(controller().startRun());
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, runTimeout);
    QCOMPARE(gateway_->requests().size(), 3);
    for (const ReceivedRequest &r : gateway_->requests())
      QVERIFY(!r.body.contains("79001234502"));
    QVERIFY(page().lbRunSummary->text().endsWith(QStringLiteral(u"отказались от рассылки: 1")));
    QCOMPARE(status(ids_[1]).first(), QVariant(2));
  }

  // Closing the main window during a run whose last two messages the gateway never answers:
  // the window closes once the run has stopped; the answered ones are recorded and shown,
  // the two in the air are unknown with their rows as the reset left them; no stop message.
  void closeDuringRun() {
    f_->execute(QStringLiteral("UPDATE RB_OPTIONS SET INFLIGHT = 16"));
    QSemaphore held, release;
    gateway_->setResponder([&](const ReceivedRequest &r) {
      if (r.body.contains("79001234503") || r.body.contains("79001234504")) {
        held.release();
        // Bounded, so that the gateway's threads end with the test whatever reached them.
        release.tryAcquire(1, 20000);
      }
      return accepted({70, 0, 1});
    });
    const auto answerTheHeld = qScopeGuard([&] { release.release(2); });
    QTest::mouseClick(page().tbStart, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(held.available() == 2 && page().mmResult->document()->blockCount() == 2,
                             runTimeout);
    QVERIFY(!f_->window->close()); // the run is asked to stop
    QTRY_VERIFY_WITH_TIMEOUT(!f_->window->isVisible(), runTimeout);
    QVERIFY(!controller().running());
    QCOMPARE(status(ids_[0]), (QVariantList{1, 1, 0, 70}));
    QCOMPARE(status(ids_[1]), (QVariantList{1, 1, 0, 70}));
    QCOMPARE(status(ids_[2]), (QVariantList{2, 0, 0, QVariant()}));
    QCOMPARE(status(ids_[3]), (QVariantList{2, 0, 0, QVariant()}));
    QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) FROM DISPATCH_ITEMS WHERE STATE = 4")), QVariant(2));
    QVERIFY(dialogTexts().isEmpty());
  }

  // A status row another connection holds: the line of the recipient in hand shows, the run
  // ends, then the database's message is reported.
  void lockedRowIsReported() {
    Attachment other;
    other.open(database_.path());
    Transaction locker(other, Transaction::Ending::Rollback);
    Query lock(locker, QStringLiteral("UPDATE CONTACTS SET NAME = NAME WHERE ID = :ID"));
    lock.setParam(QStringLiteral("ID"), ids_[1]);
    gateway_->setResponder([&](const ReceivedRequest &r) {
      if (r.body.contains("79001234501"))
        lock.execute(); // after the reset
      return accepted({57, 0, 2});
    });
    runToEnd();
    locker.rollback();
    QCOMPARE(page().mmResult->document()->blockCount(), 2);
    QCOMPARE(gateway_->requests().size(), 2);
    QCOMPARE(f_->dialogs.shown.size(), 1);
    QCOMPARE(f_->dialogs.shown[0].icon, Dialogs::Icon::Error);
    QVERIFY2(f_->dialogs.shown[0].text.contains(QLatin1String("lock")),
             qPrintable(f_->dialogs.shown[0].text));
    QCOMPARE(caption(), controller().startButton().savedStartCaption());
    QCOMPARE(status(ids_[1]), (QVariantList{2, 0, 0, QVariant()}));
    QCOMPARE(f_->dialogs.waitCursorDepth, 0);
  }

  // The texts cannot be made (one group ticked, none chosen): the run does not start and the
  // database's message is reported.
  void textsFailureIsReported() {
    f_->window->Selection.chooseGroup(QVariant());
    page().mmResult->setPlainText(QStringLiteral("earlier"));
    runToEnd();
    QCOMPARE(page().mmResult->toPlainText(), QStringLiteral("earlier"));
    QCOMPARE(f_->dialogs.shown.size(), 1);
    QCOMPARE(f_->dialogs.shown[0].icon, Dialogs::Icon::Error);
    QVERIFY(gateway_->requests().isEmpty());
    QCOMPARE(f_->dialogs.waitCursorDepth, 0);
  }

  // The settings sub-page current, an empty selection: a start and an end, nothing else.
  void nothingToSend() {
    f_->window->TS4->PCSet->setCurrentIndex(SendingPage::SettingsIndex);
    runToEnd();
    QVERIFY(gateway_->requests().isEmpty());
    QCOMPARE(status(ids_[0]), (QVariantList{3, QVariant(), 7, QVariant()}));
    f_->window->TS4->PCSet->setCurrentIndex(SendingPage::GatewayIndex);
    f_->window->Selection.chooseGroup(f_->addGroup(QStringLiteral("Empty")));
    runToEnd();
    QVERIFY(page().mmResult->toPlainText().isEmpty());
    QCOMPARE(page().pbSend->value(), 0);
    QVERIFY(dialogTexts().isEmpty());
  }

  // The port list is read off the window thread: wait for it.
  static void refreshPorts(SendingPage &sending) {
    sending.gsmPage->butRefreshClick();
    QVERIFY(QTest::qWaitFor([&sending] { return !sending.gsmPage->working(); }, 60000));
  }

  // The modem sub-page: the flash box is read, the search without a modem says so, a
  // silent chosen port says nothing; no row changes.
  void modemChannel() {
    ModemSimulator modem;
    ports_->map(1, modem.devicePath());
    f_->window->cbGsmClick(true);
    SendingPage &sending = *f_->window->TS4;
    sending.PCSet->setCurrentIndex(SendingPage::ModemIndex);
    refreshPorts(sending);
    f_->window->TS2->cbFlashAll->setChecked(true);
    f_->window->Selection.setCurrentFilter(QStringLiteral("NAME = 'Name1'"));
    runToEnd();
    QCOMPARE(modem.messages().size(), 1);
    QCOMPARE(modem.messages()[0].coding, 0x10);
    QCOMPARE(status(ids_[0]), (QVariantList{1, 1, 0, QVariant()}));

    ports_->map(1, QStringLiteral("/dev/no-such-modem"));
    refreshPorts(sending); // the automatic search alone
    runToEnd();
    QCOMPARE(dialogTexts(), QStringList{f_->texts().erFindPort});
    QCOMPARE(status(ids_[0]), (QVariantList{1, 1, 0, QVariant()}));
    QCOMPARE(caption(), controller().startButton().savedStartCaption());

    ModemSimulator silent(ModemSimulator::Behaviour::Silent);
    ports_->map(2, silent.devicePath());
    refreshPorts(sending);
    sending.gsmPage->cbxCOM->setCurrentIndex(sending.gsmPage->cbxCOM->findText(QStringLiteral("COM2")));
    QCOMPARE(sending.gsmPage->selectedPortNumber(), 2);
    f_->dialogs.clear();
    runToEnd();
    QVERIFY(dialogTexts().isEmpty());
    QCOMPARE(status(ids_[0]), (QVariantList{1, 1, 0, QVariant()}));
  }

  // The SMPP sub-page current: the run goes over the account that sub-page stored and is
  // journalled and listed as an SMPP run (channel 2); its recipient's number reaches the SMSC.
  void smppChannel() {
    if (const QString missing = LocalSmsc::missing(); !missing.isEmpty())
      QFAIL(qPrintable(missing));
    LocalSmsc smsc;
    SendingPage &sending = *f_->window->TS4;
    SmppSettings account;
    account.host = smsc.host();
    account.port = smsc.port();
    account.systemId = QStringLiteral("brisk");
    account.password = QStringLiteral("secret");
    sending.smppPage->showSettings(account);
    sending.smppPage->butSaveSmppClick();
    sending.PCSet->setCurrentIndex(SendingPage::SmppIndex);
    f_->window->Selection.setCurrentFilter(QStringLiteral("NAME = 'Name1'"));
    runToEnd();
    QVERIFY(dialogTexts().isEmpty());
    const LocalSmsc::Records submits = smsc.received(QStringLiteral("submit_sm"));
    QCOMPARE(submits.size(), 1);
    QCOMPARE(f_->scalar(QStringLiteral("SELECT FIRST 1 CHANNEL FROM DISPATCH_RUNS ORDER BY ID DESC")),
             QVariant(2));
    QCOMPARE(page().tvRuns->currentItem()->text(1), QStringLiteral("SMPP")); // the runs list names it
    QCOMPARE(status(ids_[0])[0], QVariant(1));
    const QString phone =
        f_->scalar(QStringLiteral("SELECT PHONE FROM CONTACTS WHERE ID = :ID"), {{"ID", ids_[0]}}).toString();
    QCOMPARE(submits.first()[QStringLiteral("destination_addr")].toString(), phone);
  }

  // Two modems from the sub-page: the chosen port and the one written beside it share the
  // run, each line names its port; an entry that is not a port is reported and nothing goes.
  void severalModems() {
    ModemSimulator first, second;
    ports_->map(1, first.devicePath());
    ports_->map(2, second.devicePath());
    f_->execute(QStringLiteral("UPDATE RB_OPTIONS SET INFLIGHT = 16"));
    f_->reload();
    f_->window->Selection.cbGroupClick(true, group_);
    f_->window->cbGsmClick(true);
    SendingPage &sending = *f_->window->TS4;
    sending.PCSet->setCurrentIndex(SendingPage::ModemIndex);
    refreshPorts(sending);
    sending.gsmPage->cbxCOM->setCurrentIndex(sending.gsmPage->cbxCOM->findText(QStringLiteral("COM1")));
    sending.gsmPage->edMorePorts->setText(QStringLiteral("COM2"));
    runToEnd();
    QVERIFY(first.catchUp());
    QVERIFY(second.catchUp());
    QCOMPARE(first.messages().size() + second.messages().size(), 4);
    const QStringList lines = page().mmResult->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4);
    for (const QString &line : lines)
      QVERIFY2(line.endsWith(QStringLiteral(" (COM1)")) || line.endsWith(QStringLiteral(" (COM2)")),
               qPrintable(line));
    for (int id : ids_)
      QCOMPARE(status(id)[0], QVariant(1));
    QVERIFY(dialogTexts().isEmpty());

    first.clearRecord();
    second.clearRecord();
    sending.gsmPage->edMorePorts->setText(QStringLiteral("COM2 modem"));
    QTest::mouseClick(page().tbStart, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(dialogTexts().size(), 1, runTimeout);
    QVERIFY2(dialogTexts().first().contains(QStringLiteral("\"modem\"")), qPrintable(dialogTexts().first()));
    QTRY_VERIFY_WITH_TIMEOUT(!controller().running(), runTimeout);
    QVERIFY(first.catchUp());
    QCOMPARE(first.messages().size() + second.messages().size(), 0);
  }
};

QTEST_MAIN(TestDispatchController)
#include "test_dispatch_controller.moc"
