#include "gui/sending/TestMessageController.h"

#include "common/Dialogs.h"
#include "common/LangConstants.h"
#include "data/DataSet.h"
#include "dispatch/TestMessage.h"
#include "gui/sending/GsmSubPage.h"
#include "gui/sending/SendingPage.h"

#include <QComboBox>
#include <QScopeGuard>

#include <optional>

namespace {
const QString title = QStringLiteral("Brisklane");
}

TestMessageController::TestMessageController(SendingPage &page, DataSet *options, Dialogs *dialogs,
                                             QObject *parent)
    : QObject(parent), page_(page), options_(options), dialogs_(dialogs) {
  connect(page_.butSend, &QPushButton::clicked, this, &TestMessageController::butSendClick);
}

Dialogs &TestMessageController::dialogs() const {
  return dialogs_ ? *dialogs_ : Dialogs::instance();
}

void TestMessageController::butSendClick() {
  switch (page_.PCSet->currentIndex()) {
  case SendingPage::GatewayIndex:
    sendByGateway();
    break;
  case SendingPage::ModemIndex:
    sendByModem();
    break;
  default:
    break; // the settings sub-page has no channel
  }
}

void TestMessageController::sendByGateway() {
  TestMessage::GatewayOutcome outcome;
  {
    WaitCursor busy(dialogs());
    outcome = TestMessage::sendByGateway(page_.edLoginSh->text(), page_.edPassSh->text(), page_.mkePhone->text(),
                                         page_.memoSMS->toPlainText());
  }
  const LangConstants &texts = LangConst();
  if (outcome.accepted)
    dialogs().message(title, texts.stTestAccepted.arg(outcome.messageId), Dialogs::Icon::Information);
  else
    dialogs().message(title, GetIniText(texts.stTestRefused).arg(outcome.answer), Dialogs::Icon::Warning);
}

void TestMessageController::sendByModem() {
  GsmSubPage &gsm = *page_.gsmPage;
  const int port = gsm.selectedPortNumber();
  const bool search = port == 0;
  // The search button stays off for the whole search and comes back after the cursor.
  if (search)
    gsm.butAuto->setEnabled(false);
  const auto enableSearch = qScopeGuard([&] {
    if (search)
      gsm.butAuto->setEnabled(true);
  });
  std::optional<WaitCursor> busy(std::in_place, dialogs());
  TestMessage::ModemRequest request;
  request.portNumber = port;
  request.logFileName =
      options_ && options_->isOpen() ? options_->value(QStringLiteral("LOGFILE")).toString() : QString();
  request.settings = TestMessage::storedSerialSettings(options_);
  request.phone = page_.mkePhone->text();
  request.text = page_.memoSMS->toPlainText();
  request.flash = page_.cbFlash->isChecked();
  const LangConstants &texts = LangConst();
  const TestMessage::ModemOutcome outcome = TestMessage::sendByModem(
      request, {texts.erFindPort, texts.erPortFalse, texts.erSetState}, [&gsm](int found) { gsm.selectPort(found); });
  busy.reset();
  if (outcome.accepted)
    dialogs().message(title, texts.stTestModemAccepted.arg(outcome.partsSent), Dialogs::Icon::Information);
  else
    dialogs().message(title, GetIniText(texts.stTestModemRefused).arg(outcome.error).arg(outcome.answer),
                      Dialogs::Icon::Warning);
}
