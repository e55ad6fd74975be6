/*
 * Runs the test message: the send button takes the channel from the page's current tab, asks about
 * an opt-out number, checks the number for the default country and starts one BackgroundJob for
 * the gateway, the modem or the stored SMPP account. Each worker returns a closure that shows the
 * outcome in the texts captured at start. The job's ended signal is passed on as sendEnded, and it
 * also turns the modem search button back on after a send that began a port search. A click while
 * the job runs is ignored, so only one send runs at a time.
 */
#include "gui/sending/TestMessageController.h"

#include "common/Dialogs.h"
#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"
#include "data/DataSet.h"
#include "dispatch/SettingsRow.h"
#include "dispatch/TestMessage.h"
#include "gui/base/BackgroundJob.h"
#include "gui/base/Guarded.h"
#include "gui/sending/GsmSubPage.h"
#include "gui/sending/SendingPage.h"
#include "numbers/OptOutList.h"
#include "numbers/PhoneNumbers.h"

#include <QComboBox>

namespace {
const QString title = QStringLiteral("Brisklane");
}

TestMessageController::TestMessageController(SendingPage &page, DataSet *options, Dialogs &dialogs,
                                             const CurrentLanguage &language, QObject *parent)
    : QObject(parent), page_(page), options_(options), dialogs_(dialogs), language_(language),
      job_(new BackgroundJob(this->dialogs(), this)) {
  // Both slots run at every end: success, failure or cancel. searchEnded does nothing unless this
  // send began a search.
  connect(job_, &BackgroundJob::ended, this, &TestMessageController::searchEnded);
  connect(job_, &BackgroundJob::ended, this, &TestMessageController::sendEnded);
  connectGuarded(dialogs_, page_.butSend, &QPushButton::clicked, this, &TestMessageController::butSendClick);
}

bool TestMessageController::sending() const {
  return job_->running();
}

Dialogs &TestMessageController::dialogs() const {
  return dialogs_;
}

bool TestMessageController::mayReach(const QString &phone) {
  if (!options_ || !OptOutList::load(options_->transaction().attachment()).contains(phone))
    return true;
  return dialogs_.confirm(title, QStringLiteral(u"Номер %1 в списке отказавшихся от рассылки. Всё равно "
                                                u"отправить тестовое сообщение?")
                                     .arg(phone));
}

void TestMessageController::butSendClick() {
  // A second click during a send is ignored.
  if (job_->running())
    return;
  const int channel = page_.PCSet->currentIndex();
  if (!SendingPage::isChannel(channel))
    return; // the settings sub-page has no channel
  // The opt-out list is checked against the text as typed, before numberFor normalises it, so a
  // declined number never reaches the country check.
  if (!mayReach(page_.mkePhone->text()))
    return;
  const QString phone = numberFor(channel, page_.mkePhone->text());
  if (phone.isEmpty())
    return;
  switch (channel) {
  case SendingPage::GatewayIndex:
    sendByGateway(phone);
    break;
  case SendingPage::ModemIndex:
    sendByModem(phone);
    break;
  case SendingPage::SmppIndex:
    sendBySmpp(phone);
    break;
  default:
    break; // the settings sub-page has no channel
  }
}

// The modem and SMPP channels take checked.digits(). The gateway takes checked.e164 when the
// PHONEFORM column is 1, and otherwise the text exactly as typed.
QString TestMessageController::numberFor(int channel, const QString &typed) {
  const bool open = options_ && options_->isOpen();
  const PhoneNumbers numbers(open ? options_->value(QStringLiteral("COUNTRY")).toString() : QString());
  const CheckedNumber checked = numbers.check(typed);
  if (!checked.valid) {
    dialogs_.message(title,
                     QStringLiteral(u"Номер %1 недействителен для страны %2: %3. Сообщение не отправлено.")
                         .arg(typed, numbers.region(), checked.reason),
                     Dialogs::Icon::Warning);
    return {};
  }
  // The modem and the SMSC take the E.164 digits, as in a run.
  if (channel == SendingPage::ModemIndex || channel == SendingPage::SmppIndex)
    return checked.digits();
  const bool e164 = open && options_->value(QStringLiteral("PHONEFORM")).toInt() == 1;
  return e164 ? checked.e164 : typed;
}

// The login and password come from the page's boxes, not from the row, so unsaved edits are used.
// Everything is copied into the lambda, so the worker reads no widget.
void TestMessageController::sendByGateway(const QString &phone) {
  const QString login = page_.edLoginSh->text();
  const QString password = page_.edPassSh->text();
  const QString text = page_.memoSMS->toPlainText();
  const auto texts = language_.texts();
  job_->start([this, login, password, phone, text, texts](std::stop_token stop) -> BackgroundJob::Apply {
    const TestMessage::GatewayOutcome outcome =
        TestMessage::sendByGateway(login, password, phone, text, stop);
    // The worker only computes the outcome; the returned closure is the part that shows a message.
    return [this, outcome, texts] {
      if (outcome.accepted)
        dialogs().message(title, texts->stTestAccepted.arg(outcome.messageId), Dialogs::Icon::Information);
      else
        dialogs().message(title, GetIniText(texts->stTestRefused).arg(outcome.answer),
                          Dialogs::Icon::Warning);
    };
  });
}

void TestMessageController::sendByModem(const QString &phone) {
  GsmSubPage &gsm = *page_.gsmPage;
  // Port number 0 starts a search; searching_ keeps the search button off until searchEnded.
  const int port = gsm.selectedPortNumber();
  // The search button stays off for the whole search and comes back after the cursor.
  searching_ = port == 0;
  if (searching_)
    gsm.butAuto->setEnabled(false);
  TestMessage::ModemRequest request;
  request.portNumber = port;
  request.logFileName =
      options_ && options_->isOpen() ? options_->value(QStringLiteral("LOGFILE")).toString() : QString();
  // The serial settings are read from the stored row, which may be null.
  request.settings = TestMessage::storedSerialSettings(options_);
  request.phone = phone;
  request.text = page_.memoSMS->toPlainText();
  request.flash = page_.cbFlash->isChecked();
  request.longTexts = page_.gsmPage->longTextMode();
  const auto texts = language_.texts();
  const TestMessageTexts failures{texts->erFindPort, texts->erPortFalse, texts->erSetState,
                                  texts->erSmppBind};
  job_->start([this, &gsm, request, failures, texts](std::stop_token stop) -> BackgroundJob::Apply {
    // gsm is captured by reference, so the GSM sub-page must outlive the job. A found port is
    // handed to job_->post, which calls selectPort with it.
    const TestMessage::ModemOutcome outcome = TestMessage::sendByModem(
        request, failures, [this, &gsm](int found) { job_->post([&gsm, found] { gsm.selectPort(found); }); },
        stop);
    return [this, outcome, texts] {
      if (outcome.accepted)
        dialogs().message(title, texts->stTestModemAccepted.arg(outcome.partsSent),
                          Dialogs::Icon::Information);
      else
        dialogs().message(title, GetIniText(texts->stTestModemRefused).arg(outcome.error).arg(outcome.answer),
                          Dialogs::Icon::Warning);
    };
  });
}

void TestMessageController::sendBySmpp(const QString &phone) {
  TestMessage::SmppRequest request;
  // The stored account, as a run takes it: the sub-page's boxes count once saved.
  if (options_ && options_->isOpen() && options_->currentRow() >= 0)
    request.settings = smppSettingsOf([this](const QString &column) { return options_->value(column); });
  request.phone = phone;
  request.text = page_.memoSMS->toPlainText();
  request.flash = page_.cbFlash->isChecked();
  // The long-text mode is read from the GSM sub-page for SMPP sends too.
  request.longTexts = page_.gsmPage->longTextMode();
  const auto texts = language_.texts();
  TestMessageTexts failures;
  // Only the bind failure text is filled; the other texts stay empty.
  failures.smppBind = texts->erSmppBind;
  job_->start([this, request, failures, texts](std::stop_token stop) -> BackgroundJob::Apply {
    const TestMessage::SmppOutcome outcome = TestMessage::sendBySmpp(request, failures, stop);
    return [this, outcome, texts] {
      if (outcome.accepted)
        dialogs().message(
            title,
            texts->stTestSmppAccepted.arg(outcome.parts).arg(outcome.messageIds.join(QStringLiteral(", "))),
            Dialogs::Icon::Information);
      else
        dialogs().message(title, GetIniText(texts->stTestRefused).arg(outcome.answer),
                          Dialogs::Icon::Warning);
    };
  });
}

void TestMessageController::searchEnded() {
  // std::exchange clears searching_ and returns its old value, so the button comes back on once,
  // and only after a send that began a search.
  if (std::exchange(searching_, false))
    page_.gsmPage->butAuto->setEnabled(true);
}
