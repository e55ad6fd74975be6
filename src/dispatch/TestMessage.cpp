/*
 * Sends one hand-typed message through the gateway, a modem or an SMPP channel and turns the reply
 * into a plain outcome for the caller. Each send ties its stop token to the wait it is in: the
 * transfer set's wake, the modem link's wake-up event, or the channel's interrupt. It checks the
 * token after each blocking step and throws SilentAbort when the token is raised. Failing to reach
 * the channel throws TestMessageError built from a language text and a code, while a refusal comes
 * back inside the outcome.
 */
#include "dispatch/TestMessage.h"

#include "data/DataSet.h"
#include "dispatch/DispatchChannel.h"
#include "dispatch/SmppChannel.h"
#include "gateway/HttpMulti.h"
#include "gsm/TSendSMS.h"
#include "gsm/WakeUpEvent.h"

#include <QStringList>

#include <chrono>

namespace {

// For example, text "Port failed" with code 3 gives "Port failed\r\nError code: 3".
QString failureText(const QString &text, int code) {
  return text + QStringLiteral("\r\nError code: %1").arg(code);
}

void endIfStopped(const std::stop_token &stop) {
  if (stop.stop_requested())
    throw SilentAbort();
}

} // namespace

TestMessage::GatewayOutcome TestMessage::sendByGateway(const QString &login, const QString &password,
                                                       const QString &phone, const QString &text,
                                                       std::stop_token stop) {
  GatewayOutcome outcome;
  try {
    // On the transfer set rather than a plain call, so that a stop ends the wait at once.
    const std::unique_ptr<GatewayProxy> proxy = CreateGatewayProxy();
    const PreparedCall call = proxy->prepareSendSMS(login, password, phone, text);
    gateway::HttpMulti multi;
    multi.post(0, call.url, *call.headers, call.body, proxy->timeouts());
    const std::stop_callback wake(stop, [&multi] { multi.wake(); });
    std::vector<gateway::HttpResult> ended;
    // collect may wait up to an hour, but a stop wakes the set and the loop checks the token
    // before waiting again.
    while (ended.empty()) {
      endIfStopped(stop); // the transfer set drops the request in the air
      ended = multi.collect(std::chrono::hours(1));
    }
    // A transport failure is rethrown here; as an AppError it is caught below and becomes the
    // answer.
    if (ended.front().failure)
      std::rethrow_exception(ended.front().failure);
    const ArrayOfInt result = proxy->readSendSMS(ended.front().reply, call);
    // Exactly three items count as acceptance, and the first is the message number. Any other
    // reply is joined for the operator, so the items 0 and 5 give "0, 5".
    outcome.accepted = result.size() == 3;
    if (outcome.accepted) {
      outcome.messageId = result.at(0);
    } else {
      QStringList items;
      for (int item : result)
        items << QString::number(item);
      outcome.answer = items.join(QStringLiteral(", "));
    }
  } catch (const AppError &e) {
    outcome.answer = e.text();
  }
  return outcome;
}

TestMessage::ModemOutcome TestMessage::sendByModem(const ModemRequest &request, const TestMessageTexts &texts,
                                                   const std::function<void(int)> &portReady,
                                                   std::stop_token stop) {
  // Port 0 asks for a search, and a failure then reports the findPort text instead of portFalse.
  const bool search = request.portNumber == 0;
  if (request.portNumber < 0 || request.portNumber > 255) // no port chosen
    throw TestMessageError(failureText(texts.portFalse, link_error::OpenFailed));
  const auto wakeUp = std::make_shared<WakeUpEvent>();
  // The event is held by shared pointer, so the stop callback and the link both keep it alive, and
  // raising it breaks the link's waits.
  const std::stop_callback interrupt(stop, [wakeUp] { wakeUp->raise(); });
  TSendSMS link(quint8(request.portNumber), request.logFileName, wakeUp);
  endIfStopped(stop);
  if (link.LastError != link_error::None)
    throw TestMessageError(failureText(search ? texts.findPort : texts.portFalse, link.LastError));
  ModemOutcome outcome;
  outcome.portNumber = link.PortNumber;
  // When searching, the port found can differ from the requested 0, so the caller learns the real
  // one here.
  if (portReady)
    portReady(link.PortNumber);
  if (!link.ApplyState(lineStateFor(request.settings)))
    throw TestMessageError(failureText(texts.setState, link.LastError));
  endIfStopped(stop);
  link.MessageText = request.text;
  link.DestNumber = request.phone;
  link.Flash = request.flash;
  link.LongTexts = request.longTexts;
  // Cleared before the send so that an earlier answer does not remain in the link.
  link.ErrorAnswer.clear();
  outcome.accepted = link.Send();
  // A stop that came during Send still throws here, so the caller gets SilentAbort and no outcome
  // even if the modem took some parts.
  endIfStopped(stop);
  outcome.partsSent = link.PartsSent;
  if (!outcome.accepted) {
    outcome.error = link.LastError;
    outcome.answer = link.RefusalText();
  }
  return outcome;
}

TestMessage::SmppOutcome TestMessage::sendBySmpp(const SmppRequest &request, const TestMessageTexts &texts,
                                                 std::stop_token stop, const SmppChannels &channels) {
  // A given factory replaces the default SmppChannel built from the request's settings.
  const std::unique_ptr<DispatchChannel> channel =
      channels ? channels(request.settings) : std::make_unique<SmppChannel>(request.settings);
  const std::stop_callback interrupt(stop, [&channel] { channel->interrupt(); });
  int bindError = 0;
  try {
    bindError = channel->open(0, QString());
  } catch (const AppError &e) {
    // The token is checked first, so a bind cut short by a stop ends silently instead of reporting
    // the account as failing.
    endIfStopped(stop); // a stop cut the bind short: nothing is wrong with the account
    throw TestMessageError(texts.smppBind + QStringLiteral("\r\n") + e.text());
  }
  endIfStopped(stop);
  if (bindError != 0)
    throw TestMessageError(failureText(texts.smppBind, bindError));
  TRecSMS message;
  // The single message goes out with Id 1, and its result is read from the first collected entry.
  message.Id = 1;
  message.Phone = request.phone;
  message.Text = request.text;
  RecipientInputs inputs;
  inputs.flash = request.flash;
  inputs.longTexts = request.longTexts;
  channel->submit(message, inputs);
  QList<ChannelResult> results;
  while (results.isEmpty()) {
    // The token is checked before each one-second collect, so a stop leaves this loop within about
    // a second.
    endIfStopped(stop); // the session drops the message in the air
    results = channel->collect(std::chrono::seconds(1));
  }
  channel->close();
  const SendOutcome &sent = results.front().outcome;
  SmppOutcome outcome;
  outcome.accepted = sent.accepted;
  outcome.parts = sent.parts;
  outcome.messageIds = sent.messageIds;
  if (!sent.accepted)
    outcome.answer = sent.answer;
  return outcome;
}

SerialSettings TestMessage::storedSerialSettings(const DataSet *options) {
  SerialSettings settings;
  // With no open options set or no current row, the SerialSettings defaults come back unchanged.
  if (!options || !options->isOpen() || options->currentRow() < 0)
    return settings;
  auto read = [options](const char *column, qint32 &into) {
    const QVariant value = options->value(QLatin1String(column));
    // A NULL column leaves that field at its default, so a partly filled row mixes stored and
    // default values.
    if (!value.isNull())
      into = value.toInt();
  };
  read("COMRATE", settings.COMRATE);
  read("COMBIT", settings.COMBIT);
  read("COMSTOPBIT", settings.COMSTOPBIT);
  read("COMPARITY", settings.COMPARITY);
  read("COMCONTROL", settings.COMCONTROL);
  return settings;
}
