// How the window answers while the long jobs of its handlers run off the window thread: for
// each job, the largest lateness of a 10 ms timer on the window thread from the job's start
// until its result is applied (target: at most 50 ms). Baseline: the same timer over an idle
// second just before. The jobs and their peers:
//   test message  the sending page's test message through the local gateway, answering after 2 s
//   modem search  the GSM sub-page's search over four silent modems and a fifth that answers
//   port list     the GSM sub-page's list of 30 mapped ports (simulated modems)
//   mailbox       the mailbox import of 2,000 messages from the scripted POP3 server
//   preview       the full preview of a 100,000-contact group, filled into the preview box
#include "GatewayFolder.h"
#include "GsmTestSetup.h"
#include "LocalGateway.h"
#include "ModemSimulator.h"
#include "ScriptedPop3.h"
#include "shared/LargeGroup.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include "compose/CurrentLanguage.h"
#include "compose/FieldPlaceholders.h"
#include "compose/LanguageSet.h"
#include "compose/MessageStream.h"
#include "data/Attachment.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "exchange/MailboxAccount.h"
#include "exchange/MailboxImport.h"
#include "gui/base/BackgroundJob.h"
#include "gui/message/ChunkedTextFill.h"
#include "gui/sending/GsmSubPage.h"
#include "gui/sending/SendingPage.h"
#include "gui/sending/TestMessageController.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The largest lateness of a 10 ms timer, in ms, from start() until done() holds.
double lateness(const std::function<void()> &start, const std::function<bool()> &done) {
  double worst = 0;
  Clock::time_point last = Clock::now();
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    worst = std::max(worst, std::chrono::duration<double, std::milli>(now - last).count() - 10.0);
    last = now;
  });
  ticker.start(10);
  last = Clock::now();
  start();
  while (!done())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ticker.stop();
  return worst;
}

double idleLateness() {
  const Clock::time_point end = Clock::now() + std::chrono::seconds(1);
  return lateness([] {}, [end] { return Clock::now() >= end; });
}

void row(const char *job, double baseline, double measured) {
  std::printf("bench_window_jobs: %-13s largest lateness of a 10 ms window timer: %6.1f ms (idle: %.1f ms)\n",
              job, measured, baseline);
  std::fflush(stdout);
}

QByteArray mailMessage(int n) {
  return "From: sender@example.org\r\nSubject: +7900" + QByteArray::number(1000000 + n) +
         "\r\nMessage-ID: <m" + QByteArray::number(n) + "@example.org>\r\n\r\nBody.\r\n";
}

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("no_proxy", "127.0.0.1,localhost");
  QApplication app(argc, argv);
  ScriptedDialogs dialogs;
  CurrentLanguage language;
  PrivatePortMap ports;

  {
    LocalGateway server;
    GatewayFolder folder(server.url());
    server.setResponder([](const ReceivedRequest &) {
      std::this_thread::sleep_for(std::chrono::seconds(2)); // the gateway's own delay
      return LocalGateway::soapAnswer("SendSMS", {"57", "0", "1"});
    });
    SendingPage page(dialogs, language);
    page.mkePhone->setText("79001234567");
    page.memoSMS->setPlainText("Test");
    TestMessageController controller(page, nullptr, dialogs, language);
    page.PCSet->setCurrentIndex(SendingPage::GatewayIndex);
    const double idle = idleLateness();
    row("test message", idle,
        lateness([&] { page.butSend->click(); }, [&] { return !controller.sending(); }));
  }

  {
    std::vector<std::unique_ptr<ModemSimulator>> modems;
    for (int n = 1; n <= 5; ++n) {
      modems.push_back(std::make_unique<ModemSimulator>(n < 5 ? ModemSimulator::Behaviour::Silent
                                                              : ModemSimulator::Behaviour::Normal));
      ports.map(n, modems.back()->devicePath());
    }
    GsmSubPage page(dialogs, language);
    const double idle = idleLateness();
    row("modem search", idle, lateness([&] { page.butAutoClick(); }, [&] { return !page.working(); }));
    modems.clear();
    ports.clear();
  }

  {
    std::vector<std::unique_ptr<ModemSimulator>> modems;
    for (int n = 1; n <= 30; ++n) {
      modems.push_back(std::make_unique<ModemSimulator>(ModemSimulator::Behaviour::Silent));
      ports.map(n, modems.back()->devicePath());
    }
    GsmSubPage page(dialogs, language);
    const double idle = idleLateness();
    row("port list", idle, lateness([&] { page.GetListPorts(); }, [&] { return !page.working(); }));
    if (page.selectedPortNumber() != 0)
      std::fprintf(stderr, "the port list did not end as it should\n");
    ports.clear();
  }

  TestDatabase db;
  Attachment attachment;
  attachment.open(db.path());
  {
    Transaction tr(attachment, Transaction::Ending::Commit);
    Query(tr, "INSERT INTO LISTGROUPS (ID, NAME) VALUES (1, 'mail')").execute();
    Query(tr, "INSERT INTO LISTGROUPS (ID, NAME) VALUES (2, 'preview')").execute();
  }

  {
    QList<QByteArray> messages;
    for (int n = 0; n < 2000; ++n)
      messages << mailMessage(n);
    ScriptedPop3 box(servingMessages(messages));
    const MailboxAccount account{QStringLiteral("box1"), QStringLiteral("secret"),
                                 QStringLiteral("127.0.0.1:%1").arg(box.port())};
    BackgroundJob job(dialogs);
    int imported = 0;
    const double idle = idleLateness();
    row("mailbox", idle,
        lateness(
            [&] {
              job.start([&](std::stop_token stop) -> BackgroundJob::Apply {
                const int contacts = MailboxImport(attachment).run(account, 1, stop).contacts;
                return [&imported, contacts] { imported = contacts; };
              });
            },
            [&] { return !job.running(); }));
    if (imported != 2000)
      std::fprintf(stderr, "the mailbox import stored %d contacts\n", imported);
  }

  {
    {
      Transaction tr(attachment, Transaction::Ending::Commit);
      fillLargeGroup(tr, 2, 100000);
    }
    QPlainTextEdit box;
    box.resize(800, 600);
    box.show();
    ChunkedTextFill fill(&box);
    BackgroundJob job(dialogs);
    const SharedLanguage texts = LanguageSet().withPlaceholders(readFieldPlaceholders(attachment).table);
    const QString query =
        QStringLiteral("SELECT %1 FROM CONTACTS WHERE IDGROUP = 2").arg(GetListFields(attachment));
    const double idle = idleLateness();
    row("preview", idle,
        lateness(
            [&] {
              job.start([&](std::stop_token stop) -> BackgroundJob::Apply {
                MessageStream stream(attachment, QStringLiteral("Dear [NAM], [TEL]"), query, texts, false);
                QStringList lines = stream.remainingTexts(stop);
                return [&fill, lines = std::move(lines)]() mutable { fill.start(std::move(lines)); };
              });
            },
            [&] { return !job.running() && !fill.running(); }));
  }
  return 0;
}
