// The dispatch page's tools as the main window wires them: the refresh button, the test
// message and the timer.
#include "GatewayFolder.h"
#include "LocalGateway.h"
#include "app/TFMain.h"
#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"
#include "data/TDModule.h"
#include "dispatch/TRefreshThread.h"
#include "gui/base/RowDialogs.h"
#include "gui/dispatch/DispatchPage.h"
#include "gui/dispatch/DispatchTimer.h"
#include "gui/dispatch/TFSetTimer.h"
#include "gui/sending/SendingPage.h"
#include "support/ContactTable.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDateEdit>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

// Each test slot gets a fresh local gateway, database, data module and shown main window, built by
// init and torn down by cleanup, so no state carries between the refresh, test-message and timer
// tests.
class TestMainDispatch : public QObject {
  Q_OBJECT

  std::unique_ptr<LocalGateway> gateway_;
  std::unique_ptr<GatewayFolder> folder_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  CurrentLanguage language_;
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<TDModule> module_;
  std::unique_ptr<RowDialogs> rowDialogs_;
  std::unique_ptr<ContactTable> table_;
  std::unique_ptr<TFMain> window_;

private slots:
  // QtTest calls this before every test slot; the folder is pointed at the gateway's url, so the
  // tests' gateway requests reach this local gateway.
  void init() {
    gateway_ = std::make_unique<LocalGateway>();
    folder_ = std::make_unique<GatewayFolder>(gateway_->url());
    folder_->copyShippedFiles();
    reloadLangFiles();
    dialogs_ = std::make_unique<ScriptedDialogs>();
    db_ = std::make_unique<TestDatabase>();
    module_ = std::make_unique<TDModule>();
    module_->openAt(db_->path());
    // RowDialogs and TFMain keep the dialogs, language and module they are given, so those must
    // outlive both; cleanup's order depends on this.
    rowDialogs_ = std::make_unique<RowDialogs>(*module_, *dialogs_, language_);
    table_ = std::make_unique<ContactTable>(module_->KyvBase);
    window_ = std::make_unique<TFMain>(*dialogs_, language_, module_.get(), rowDialogs_.get());
    window_->show();
  }
  // Members are released in reverse order of creation: the window first, then what it was handed,
  // and the gateway last.
  void cleanup() {
    window_.reset();
    table_.reset();
    rowDialogs_.reset();
    module_.reset();
    db_.reset();
    dialogs_.reset();
    folder_.reset();
    gateway_.reset();
  }

  // A contact waits in state 1 with message id 77 and one run item; once the gateway reports 77
  // delivered, a refresh pass must move the contact to state 3.
  void refreshButtonRunsAPass() {
    const int group = table_->addGroup("Clients");
    const int contact = table_->addContact(group, {{"SEND", 1}, {"IDMESSAGE", 77}});
    table_->addRunItem(table_->addRun(), contact, 2, 77); // the gateway accepted it
    // The status answer names id 77, the same as the contact's IDMESSAGE and the run item's, so
    // the pass can match the two.
    gateway_->answerWith(LocalGateway::soapAnswer("VerifySMSStatus", {"77", "st_deliver"}));
    // The group was added straight through the table, so the data set is refreshed before it can
    // locate it; the check fails if the row isn't found.
    module_->IBGroups.refresh();
    QVERIFY(module_->IBGroups.locate("ID", group));
    QTest::mouseClick(window_->TS5->tbRefresh, Qt::LeftButton);
    // Polled until the default timeout, since the pass may end after the click has returned.
    QTRY_COMPARE(table_->value(contact, "SEND"), QVariant(3));
    // Back at zero, every wait cursor the pass set has been restored.
    QTRY_COMPARE(dialogs_->waitCursorDepth, 0);
    QTRY_COMPARE(module_->IBContacts.value("SEND"), QVariant(3)); // the grid was reopened
    // The summary is the language's stRefreshDone text with its four arguments filled in as 1, 1,
    // 0 and 0 for this single item.
    QCOMPARE(window_->TS5->lbRefreshSummary->text(),
             language_.set()->texts.stRefreshDone.arg(1).arg(1).arg(0).arg(0));
    // The journal's list counts it delivered.
    QTreeWidgetItem *run = window_->TS5->tvRuns->topLevelItem(0);
    QVERIFY(run);
    QCOMPARE(run->text(8), QStringLiteral("1"));
  }

  // The gateway accepts the send with the answer 57, 0, 1; the box shown afterwards must carry 57.
  void testMessageGoesThroughTheGateway() {
    gateway_->answerWith(LocalGateway::soapAnswer("SendSMS", {"57", "0", "1"}));
    window_->PCMain->setCurrentWidget(window_->TS4);
    SendingPage &page = *window_->TS4;
    // The gateway sub-page is made current, so the send uses the gateway channel.
    page.PCSet->setCurrentIndex(SendingPage::GatewayIndex);
    page.edLoginSh->setText("login");
    page.mkePhone->setText("79001234567");
    page.memoSMS->setPlainText("Hello");
    QTest::mouseClick(page.butSend, Qt::LeftButton);
    // The send runs off the window thread: its box tells that it has ended.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs_->messageTexts().size(), 1, 30000);
    // Exactly one request reached the gateway; it must be SendSMS with the login and text typed
    // above.
    QCOMPARE(gateway_->requests().size(), 1);
    const ReceivedRequest sent = gateway_->requests().first();
    QCOMPARE(LocalGateway::operationOf(sent), QByteArray("SendSMS"));
    QCOMPARE(LocalGateway::argumentOf(sent, "Login"), QByteArray("login"));
    QCOMPARE(LocalGateway::argumentOf(sent, "Message"), QByteArray("Hello"));
    // The box is the language's stTestAccepted text with 57, the first value of the gateway's
    // answer, filled in.
    QCOMPARE(dialogs_->messageTexts(), QStringList{language_.set()->texts.stTestAccepted.arg(57)});
  }

  // The timer button opens the timer dialog over the main window; OK arms the timer, whose
  // countdown shows in the second status panel.
  void timerButtonArmsTheTimer() {
    // The caption is kept so the test can check that disarming restores it.
    const QString caption = window_->TS5->tbStart->text();
    const QDateTime target = QDateTime::currentDateTime().addDays(2);
    // The click opens a modal dialog and doesn't return until it closes; this zero-delay call runs
    // inside that dialog's event loop, fills in the date and presses OK.
    QTimer::singleShot(0, qApp, [target] {
      auto *dialog = qobject_cast<TFSetTimer *>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      // Two days ahead, so the target lies in the future.
      dialog->DateTimePicker1->setDate(target.date());
      QTest::mouseClick(dialog->butOK, Qt::LeftButton);
    });
    QTest::mouseClick(window_->TS5->tbTimer, Qt::LeftButton);
    auto *timer = window_->findChild<DispatchTimer *>();
    QVERIFY(timer && timer->armed());
    QCOMPARE(window_->TS5->tbStart->text(), language_.set()->texts.stStop);
    QVERIFY(window_->TS5->mmResult->toPlainText().startsWith(language_.set()->texts.stAutoSend + u' '));
    // Called directly, so the countdown appears at once without waiting for a real tick.
    timer->TimerTimer();
    QVERIFY(window_->StatusPanel1->text().startsWith(language_.set()->texts.stTime + u' '));
    // It was armed, so this returns true; the Start caption and the status panel must then be back
    // as before.
    QVERIFY(timer->disarmIfArmed());
    QCOMPARE(window_->TS5->tbStart->text(), caption);
    QVERIFY(window_->StatusPanel1->text().isEmpty());
  }
};

QTEST_MAIN(TestMainDispatch)
#include "test_main_dispatch.moc"
