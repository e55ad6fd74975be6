#pragma once
// The serial link to a GSM modem: one object per use of a port. Construction opens and
// prepares the port and brings the modem into a known state; the caller then tests LastError.
#include "gsm/AtFinalResult.h"
#include "gsm/SerialPort.h"
#include "gsm/WakeUpEvent.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <utility>

// Codes of LastError.
namespace link_error {
constexpr quint8 None = 0;
constexpr quint8 OpenFailed = 1;
constexpr quint8 SearchFailed = 2;
constexpr quint8 StateRefused = 3;
constexpr quint8 TimeoutsRefused = 4;
constexpr quint8 PrepareFailed = 5;
constexpr quint8 MessageRefused = 22;
constexpr quint8 TextTooLong = 23;
constexpr quint8 NoAnswer = 26;
constexpr quint8 Interrupted = 27; // stopped by interrupt(); the link takes no more exchanges
} // namespace link_error

class TWorkCom {
public:
  // Opens and prepares COM portNumber (>= 1).
  TWorkCom(quint8 portNumber, const QString &logFileName);
  // Tries COM1..COM30 and keeps the first port where a modem answers.
  explicit TWorkCom(const QString &logFileName);
  virtual ~TWorkCom();
  TWorkCom(const TWorkCom &) = delete;
  TWorkCom &operator=(const TWorkCom &) = delete;

  // How long an exchange waits for its answer.
  enum class AnswerWait {
    // The port's read time-outs, two reads' worth, for the answer's first bytes: silence
    // then means no answer. An answer under way is read to its final result code.
    FirstBytes,
    // The modem owes an answer (it has taken a message): it is waited for whatever the
    // silence, up to LateAnswerLimit.
    Owed,
  };
  // One command/answer exchange. The answer is read line by line until its final result code
  // (or the prompt, when ">" is expected), at most LateAnswerLimit after the command was
  // written; unsolicited lines are set aside and are not part of the answer returned.
  // Leaves LastError 0 (a final answer or the prompt came), 26, or 27 when the link was
  // interrupted before the answer was complete. The log's READ entry holds every byte.
  QByteArray Exchange(const QByteArray &command, const QByteArray &expected,
                      AnswerWait wait = AnswerWait::FirstBytes);
  // How the last exchange's answer ended (Kind::None: it did not).
  const AtFinalResult &LastFinal() const { return lastFinal_; }
  // The unsolicited results the modem sent since the last call (ring, new message, status
  // report, registration...), oldest first; at most the last 256 are kept.
  QList<QByteArray> TakeUnsolicited() { return std::exchange(unsolicited_, {}); }
  // Ends the link from any thread: the wait on the port in progress, or the next one, returns
  // at once, and every later exchange fails without writing. Not for use during construction:
  // a link that must be stoppable while it opens or searches is given its wake-up instead.
  void interrupt();
  bool Interrupted() const { return wakeUp_->isRaised(); }
  // The port's current line state; a closed link reports a default record.
  LineState CurrentState() const;
  // Sets the complete line state; on refusal the port is closed and LastError is 3.
  bool ApplyState(const LineState &state);
  // On refusal the port is closed and LastError is 4.
  bool ApplyTimeouts(const CommTimeouts &timeouts);
  // The port's time-outs as they are now.
  CommTimeouts CurrentTimeouts() const;
  // Appends one log entry when logging is on; text is in cp1251.
  void Log(const QByteArray &text);
  void Log(const QString &text);

  bool IsOpen() const { return Handle != nullptr; }
  // The device went away under the link (unplugged, its driver gone: EIO, ENXIO, hang-up), or
  // a write or read on it failed: every later exchange fails. GoneText holds the system's
  // words.
  bool DeviceGone() const { return !goneText_.isEmpty(); }
  const QString &GoneText() const { return goneText_; }

  quint8 PortNumber = 0;
  std::unique_ptr<SerialPort> Handle; // null when closed
  quint32 BaudRate = 0;
  quint8 ByteSize = 0;
  quint8 Parity = 0;
  quint8 StopBits = 0;
  quint32 ReadIntervalTimeout = 0;
  quint32 ReadTotalTimeoutMultiplier = 0;
  quint32 ReadTotalTimeoutConstant = 0;
  quint32 WriteTotalTimeoutMultiplier = 0;
  quint32 WriteTotalTimeoutConstant = 0;
  quint8 LastError = 0;
  QString LogFileName;
  bool LogEnabled = false;
  // The longest an answer is read after its command was written, in ms (not reset by Open).
  quint32 LateAnswerLimit = 60000;
  // How long WithdrawPrompt() reads the modem's answer to the cancel, in ms.
  quint32 PromptWithdrawWait = 2000;

protected:
  TWorkCom() = default; // for a derived link that decides how to construct itself
  // The same, stopped by wakeUp: raised from another thread, it ends the opening or the
  // search in progress as interrupt() ends an exchange (LastError 27).
  explicit TWorkCom(std::shared_ptr<WakeUpEvent> wakeUp) : wakeUp_(std::move(wakeUp)) {}
  void Create(quint8 portNumber, const QString &logFileName);
  void CreateSearch(const QString &logFileName);
  // Sets aside the unsolicited lines waiting in the port and discards the rest of the pending
  // input; a device found gone here is not written to.
  void Purge();
  // The last Exchange() wrote its command, or began to.
  bool CommandWritten() const { return commandWritten_; }
  // When interrupted: LastError 27, the failure logged on the first refusal; returns true.
  bool RefuseInterrupted();
  // After a send command whose prompt did not come in time: a slow modem may still give it
  // and then take whatever comes next as the message text. ESC ends that text input (a modem
  // that gave no prompt ignores it); what the modem says meanwhile, a late prompt included,
  // is read up to its final result or PromptWithdrawWait, so none of it is taken for the
  // answer to the next command. LastError is left as it was, or 27 once interrupted.
  void WithdrawPrompt();

private:
  void SetDefaults();
  bool Open(quint8 portNumber);
  bool Configure();
  void Close();
  void SetLogging();
  void RememberFailure(const SerialError &error);
  void LogCodeError();
  void SendInitialisation();

  void NoteExchangeFailure(const SerialError &error);
  void SetAside(const QList<QByteArray> &lines);

  int lastSystemError_ = 0;
  QString lastSystemText_;
  QString goneText_;
  AtFinalResult lastFinal_;
  QList<QByteArray> unsolicited_;
  bool commandWritten_ = false;
  bool interruptLogged_ = false;
  // Shared with the port so it outlives it, whatever order members go in.
  const std::shared_ptr<WakeUpEvent> wakeUp_ = std::make_shared<WakeUpEvent>();
};
