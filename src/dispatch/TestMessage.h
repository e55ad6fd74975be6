#pragma once
// One message typed by hand, sent to one number through the gateway, the modem or the SMPP
// account to try it before a mass dispatch. No template, no contact row, no result line:
// the outcome goes back to the caller, who shows it. Both sends may run on any thread and end
// at once when their stop token is raised: the wait on the gateway or the modem is cut short
// and SilentAbort is thrown.
#include "common/Error.h"
#include "gateway/Sms.h"
#include "gsm/LongTextMode.h"
#include "gsm/SerialSettings.h"
#include "smpp/SmppSettings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stop_token>

class DataSet;
class DispatchChannel;

// A modem test that could not go out; the text is for the operator.
BL_ERROR_CLASS(TestMessageError, AppError)

// The language texts of the modem failures.
struct TestMessageTexts {
  QString findPort;  // the search found no modem
  QString portFalse; // the chosen port failed to open, refused its settings or stayed silent
  QString setState;  // the stored serial settings were refused
  QString smppBind;  // the SMSC could not be reached or refused the bind
};

class TestMessage {
public:
  struct GatewayOutcome {
    bool accepted = false; // three result items
    qint32 messageId = 0;  // the gateway's number of the message, when accepted
    QString answer;        // otherwise: the failure's message, or the result items
  };
  // One SendSMS call through a proxy of its own; a failed call is a refusal with its message.
  static GatewayOutcome sendByGateway(const QString &login, const QString &password, const QString &phone,
                                      const QString &text, std::stop_token stop = {});

  struct ModemRequest {
    int portNumber = 0; // 0: search COM1..COM30
    QString logFileName;
    SerialSettings settings; // applied once the modem is initialised, before the message goes
    QString phone;
    QString text;
    bool flash = false;
    LongTextMode longTexts = LongTextMode::Numbered;
  };
  struct ModemOutcome {
    int portNumber = 0; // the port the link used
    bool accepted = false;
    int partsSent = 0;
    int error = 0;  // the link's code when refused
    QString answer; // what the modem answered to the refused part
  };

  // Opens the link (searching when asked), calls portReady with its port once the modem is
  // ready, applies the stored serial settings and sends, splitting a long text. A link that
  // is not ready or refuses the settings throws TestMessageError: the text of texts.findPort
  // (search) or texts.portFalse (chosen port), or texts.setState, + CR LF + "Error code: " +
  // the link's code. The port is closed before this returns, also on failure. A stop during a
  // part's submission leaves that part unknown: the modem may have taken it.
  static ModemOutcome sendByModem(const ModemRequest &request, const TestMessageTexts &texts,
                                  const std::function<void(int)> &portReady = {}, std::stop_token stop = {});

  struct SmppRequest {
    SmppSettings settings; // the account of the options row
    QString phone;         // as the SMSC takes it: the E.164 digits
    QString text;
    bool flash = false;
    LongTextMode longTexts = LongTextMode::Numbered;
  };
  struct SmppOutcome {
    bool accepted = false;
    int parts = 0;          // parts the SMSC accepted
    QStringList messageIds; // their ids, as submit_sm_resp gave them
    QString answer;         // what the SMSC answered when it refused
  };
  using SmppChannels = std::function<std::unique_ptr<DispatchChannel>(const SmppSettings &)>;
  // Binds the account, submits the message (in parts when long) and unbinds. A session that
  // cannot be bound throws TestMessageError: texts.smppBind + CR LF + what went wrong. A stop
  // during the submission leaves the message unknown: the SMSC may have taken it.
  static SmppOutcome sendBySmpp(const SmppRequest &request, const TestMessageTexts &texts,
                                std::stop_token stop = {}, const SmppChannels &channels = {});

  // The serial settings of the options row; a missing row or empty column gives the default
  // (57600 baud, 8 data bits, one stop bit, no parity).
  static SerialSettings storedSerialSettings(const DataSet *options);
};
