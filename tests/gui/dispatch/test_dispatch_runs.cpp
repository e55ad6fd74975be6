// The journal on the dispatch page, in the main window: the live summary, the list of runs
// and the recipients of the chosen one, their export, continuing a stopped run, the unknown
// recipients put to the operator, sending again to the refused, and a run left running by a
// program that died, found interrupted at the next start.
#include "../contacts/ContactsFixture.h"
#include "LocalGateway.h"

#include "common/Cp1251.h"
#include "common/LangConstants.h"
#include "gui/dispatch/DispatchController.h"
#include "gui/dispatch/DispatchPage.h"
#include "gui/dispatch/RunsController.h"
#include "gui/message/MessagePage.h"
#include "gui/sending/SendingPage.h"
#include "numbers/OptOutList.h"

#include "gui/dispatch/JournalWords.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

CannedAnswer accepted(int id) {
  return LocalGateway::soapAnswer("SendSMS", {QString::number(id), "0", "1"});
}

constexpr int runTimeout = 60000;
constexpr int RecipientsColumn = 4, AcceptedColumn = 5, RefusedColumn = 6, UnknownColumn = 7,
              OptedOutColumn = 9;

} // namespace

class TestDispatchRuns : public QObject {
  Q_OBJECT

  TestDatabase database_;
  std::unique_ptr<ContactsFixture> f_;
  std::unique_ptr<LocalGateway> gateway_;
  int group_ = 0;

  DispatchController &controller() { return *f_->window->dispatchController(); }
  DispatchPage &page() { return *f_->window->TS5; }
  void click(QToolButton *button) {
    QSignalSpy ended(&controller(), &DispatchController::runEnded);
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, runTimeout);
  }
  QString runCell(int column) { return page().tvRuns->topLevelItem(0)->text(column); }
  QStringList requestedPhones() {
    QStringList phones;
    for (const ReceivedRequest &r : gateway_->requests())
      phones << QString::fromUtf8(LocalGateway::argumentOf(r, "PhoneNumber"));
    return phones;
  }
  void makeWindow() {
    f_ = std::make_unique<ContactsFixture>(database_);
    f_->folder.writeText("kyv.ini",
                         QStringLiteral("[params]\r\nLang=English\r\n[gateway]\r\nUrl=%1\r\nNamespace=http://"
                                        "sms.test/ns\r\n")
                             .arg(gateway_->url()));
  }

private slots:
  void initTestCase() {
    qputenv("no_proxy", "127.0.0.1,localhost");
    qputenv("NO_PROXY", "127.0.0.1,localhost");
  }

  void init() {
    gateway_ = std::make_unique<LocalGateway>();
    gateway_->setResponder([](const ReceivedRequest &r) {
      return accepted(LocalGateway::argumentOf(r, "PhoneNumber").right(1).toInt());
    });
    makeWindow();
    group_ = f_->addGroup(QStringLiteral("Clients"));
    for (int i = 1; i <= 4; ++i)
      f_->addContact(group_, QStringLiteral("Name%1").arg(i), QStringLiteral("7900123450%1").arg(i));
    // One message at a time: the tests stop a run or lose the gateway at a chosen recipient.
    f_->execute(QStringLiteral("UPDATE RB_OPTIONS SET INFLIGHT = 1"));
    f_->reload();
    f_->window->Selection.cbGroupClick(true, group_);
    f_->window->TS2->mmTemplate->setPlainText(QStringLiteral("Hello [NAM]"));
    f_->window->lbContactsClick(f_->window->lbSend);
  }

  void cleanup() {
    f_.reset();
    gateway_.reset();
  }

  // A run with one refusal: the summary, the runs list, the recipients, the export, and the
  // one action it offers, sending again to the refused.
  void aFinishedRunAndItsRefused() {
    gateway_->setResponder([](const ReceivedRequest &r) {
      const QByteArray phone = LocalGateway::argumentOf(r, "PhoneNumber");
      return phone.endsWith("3") ? LocalGateway::soapFault("Busy") : accepted(phone.right(1).toInt());
    });
    click(page().tbStart);
    QCOMPARE(page().lbRunSummary->text(), f_->texts().stRunSummary.arg(3).arg(1).arg(0));
    QCOMPARE(page().tvRuns->topLevelItemCount(), 1);
    QCOMPARE(runCell(RecipientsColumn), QStringLiteral("4"));
    QCOMPARE(runCell(AcceptedColumn), QStringLiteral("3"));
    QCOMPARE(runCell(RefusedColumn), QStringLiteral("1"));
    QCOMPARE(page().tvItems->topLevelItemCount(), 4);
    QVERIFY(!page().tbContinue->isEnabled());
    QVERIFY(page().tbRetry->isEnabled());

    QTemporaryDir dir;
    f_->dialogs.fileAnswers.enqueue(dir.filePath("run"));
    QTest::mouseClick(page().butExportRun, Qt::LeftButton);
    QFile file(dir.filePath("run.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines =
        cp1251::decode(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QVERIFY2(lines[3].contains(QStringLiteral("79001234503")) && lines[3].contains(QStringLiteral(",1000,")),
             qPrintable(lines[3]));

    gateway_->setResponder([](const ReceivedRequest &) { return accepted(9); });
    gateway_->clearRequests();
    click(page().tbRetry);
    QCOMPARE(requestedPhones(), QStringList{"79001234503"});
    QCOMPARE(page().tvRuns->topLevelItemCount(), 2);
    QCOMPARE(runCell(RecipientsColumn), QStringLiteral("1")); // the newest run is chosen
    QVERIFY(!page().tbRetry->isEnabled());
  }

  // Stopped after the first recipient, the run is continued from the page.
  void continueAStoppedRun() {
    gateway_->setResponder([this](const ReceivedRequest &r) {
      QMetaObject::invokeMethod(page().tbStart, "click", Qt::QueuedConnection); // the stop
      return accepted(LocalGateway::argumentOf(r, "PhoneNumber").right(1).toInt());
    });
    f_->dialogs.shown.clear();
    click(page().tbStart);
    QVERIFY(page().tbContinue->isEnabled());
    QVERIFY(!page().tbRetry->isEnabled());
    const int sentFirst = int(gateway_->requests().size());
    QVERIFY(sentFirst < 4);
    gateway_->setResponder([](const ReceivedRequest &r) {
      return accepted(LocalGateway::argumentOf(r, "PhoneNumber").right(1).toInt());
    });
    gateway_->clearRequests();
    click(page().tbContinue);
    QCOMPARE(int(gateway_->requests().size()), 4 - sentFirst);
    QCOMPARE(page().lbRunSummary->text(), f_->texts().stRunSummary.arg(4).arg(0).arg(0));
    QCOMPARE(page().tvRuns->topLevelItemCount(), 1);
    QCOMPARE(runCell(AcceptedColumn), QStringLiteral("4"));
    QVERIFY(!page().tbContinue->isEnabled());
  }

  // The gateway hangs up on the second message: the run ends saying so; continuing, the
  // operator is shown the unknown number and counts it as sent.
  void unknownRecipientsPutToTheOperator() {
    gateway_->setResponder([](const ReceivedRequest &r) {
      const QByteArray phone = LocalGateway::argumentOf(r, "PhoneNumber");
      if (phone.endsWith("2"))
        return CannedAnswer{200, "OK", "text/xml", {}, false, true};
      return accepted(phone.right(1).toInt());
    });
    click(page().tbStart);
    QCOMPARE(f_->dialogs.messageTexts().size(), 1);
    QVERIFY2(f_->dialogs.messageTexts().first().startsWith(GetIniText(f_->texts().stChannelLost).left(20)),
             qPrintable(f_->dialogs.messageTexts().first()));
    QCOMPARE(runCell(UnknownColumn), QStringLiteral("1"));
    QVERIFY(page().tbContinue->isEnabled());

    gateway_->setResponder([](const ReceivedRequest &r) {
      return accepted(LocalGateway::argumentOf(r, "PhoneNumber").right(1).toInt());
    });
    gateway_->clearRequests();
    f_->dialogs.choiceAnswers.enqueue(-1); // cancelled: nothing happens
    QTest::mouseClick(page().tbContinue, Qt::LeftButton);
    QVERIFY(!controller().running());
    f_->dialogs.choiceAnswers.enqueue(1); // count as sent
    click(page().tbContinue);
    const ScriptedDialogs::Shown asked = f_->dialogs.shown.last().kind == "choose"
                                             ? f_->dialogs.shown.last()
                                             : f_->dialogs.shown[f_->dialogs.shown.size() - 2];
    QVERIFY2(asked.text.contains(QStringLiteral("79001234502")), qPrintable(asked.text));
    QCOMPARE(requestedPhones(), (QStringList{"79001234503", "79001234504"}));
    QCOMPARE(runCell(AcceptedColumn), QStringLiteral("4"));
    QCOMPARE(runCell(UnknownColumn), QStringLiteral("0"));
    QCOMPARE(f_->scalar("SELECT SEND FROM CONTACTS WHERE PHONE = '79001234502'"), QVariant(1));
  }

  // A run stopped with many messages in the air: the question names the first twenty unknown
  // numbers and how many there are.
  void manyUnknownNamedInShort() {
    for (int i = 5; i <= 25; ++i)
      f_->addContact(group_, QStringLiteral("Name%1").arg(i),
                     QStringLiteral("790012345%1").arg(i, 2, 10, QLatin1Char('0')));
    f_->execute("INSERT INTO DISPATCH_RUNS (ID, STARTED, CHANNEL, STATE, FTEXT, TRANSLIT, ALLGROUPS) VALUES "
                "(GEN_ID(GEN_DISPATCH_RUNS_ID, 1), CURRENT_TIMESTAMP, 0, 2, 'Hello [NAM]', 0, 1)");
    const QVariant run = f_->scalar("SELECT MAX(ID) FROM DISPATCH_RUNS");
    f_->execute(
        "INSERT INTO DISPATCH_ITEMS (RUNID, CONTACTID, PHONE, STATE) SELECT :R, ID, PHONE, 4 FROM CONTACTS",
        {{"R", run}});
    f_->window.reset();
    f_->window = std::make_unique<TFMain>(f_->dialogs, f_->language, f_->module.get(), f_->rowDialogs.get());
    f_->window->lbContactsClick(f_->window->lbSend);
    f_->dialogs.choiceAnswers.enqueue(-1);
    QTest::mouseClick(page().tbContinue, Qt::LeftButton);
    QCOMPARE(f_->dialogs.shown.last().kind, QStringLiteral("choose"));
    const QString asked = f_->dialogs.shown.last().text;
    QVERIFY2(asked.contains(QStringLiteral("79001234520")) && asked.contains(QStringLiteral("(25)")),
             qPrintable(asked));
    QVERIFY2(!asked.contains(QStringLiteral("79001234521")), qPrintable(asked));
    QVERIFY(!controller().running());
  }

  // A run the program was sending when it died is found interrupted at the next start, its
  // recipient in flight unknown, and continuing is offered.
  void interruptedRunFoundAtStart() {
    // Its program's connection, long gone.
    f_->execute(
        "INSERT INTO DISPATCH_RUNS (ID, STARTED, CHANNEL, STATE, FTEXT, TRANSLIT, ALLGROUPS, ATTACHMENT, "
        "OPERATOR) VALUES (GEN_ID(GEN_DISPATCH_RUNS_ID, 1), CURRENT_TIMESTAMP, 0, 0, 'Hello [NAM]', 0, 1, "
        "CURRENT_CONNECTION + 1000000, CURRENT_USER)");
    const QVariant run = f_->scalar("SELECT MAX(ID) FROM DISPATCH_RUNS");
    f_->execute("INSERT INTO DISPATCH_ITEMS (RUNID, CONTACTID, PHONE, STATE) SELECT :R, ID, PHONE, "
                "IIF(PHONE = '79001234501', 1, 0) FROM CONTACTS",
                {{"R", run}});
    // The next start's main window, over the same database.
    f_->window.reset();
    f_->window = std::make_unique<TFMain>(f_->dialogs, f_->language, f_->module.get(), f_->rowDialogs.get());
    f_->window->lbContactsClick(f_->window->lbSend);
    QCOMPARE(f_->scalar("SELECT STATE FROM DISPATCH_RUNS WHERE ID = :R", {{"R", run}}), QVariant(4));
    QCOMPARE(runCell(UnknownColumn), QStringLiteral("1"));
    QVERIFY(page().tbContinue->isEnabled());
  }

  // A recipient on the opt-out list: counted in the runs list, and named in the recipients'
  // list with the state of its own.
  void optedOutInTheRunsList() {
    OptOutList::add(f_->module->KyvBase, {QStringLiteral("8 900 123-45-04")}, QDateTime::currentDateTime());
    const auto emptyList = qScopeGuard([this] { f_->execute(QStringLiteral("DELETE FROM OPT_OUTS")); });
    click(page().tbStart);
    QCOMPARE(runCell(OptedOutColumn), QStringLiteral("1"));
    QCOMPARE(runCell(AcceptedColumn), QStringLiteral("3"));
    QCOMPARE(page().tvItems->topLevelItem(3)->text(2), QStringLiteral(u"отказ от рассылки"));
  }

  // The runs list names every state an item can be in, never shows its number.
  void everyItemStateHasAWord() {
    for (int s = 0; s <= int(journal::ItemState::Undelivered); ++s) {
      bool number = false;
      journal_words::itemState(journal::ItemState(s)).toInt(&number);
      QVERIFY2(!number, qPrintable(QString::number(s)));
    }
    QCOMPARE(journal_words::itemState(journal::ItemState::Undelivered), QStringLiteral(u"не доставлено"));
  }
};

QTEST_MAIN(TestDispatchRuns)
#include "test_dispatch_runs.moc"
