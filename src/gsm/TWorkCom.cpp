/*
 * Opens a serial link to a modem, either on a given port or by trying each port number in turn,
 * sets its line state and time-outs, and checks that the modem answers "AT" before sending the
 * initialisation commands. The order is always Open, then Configure, then the probe, then
 * initialisation. Exchange purges pending input, writes a command and feeds what it reads into a
 * ModemReply until a final answer, the deadline or a stop. Unsolicited lines from every read are
 * kept in one capped list. Each SerialError becomes a LastError code plus a remembered system code
 * and text. The shared wake-up event turns interrupt() into LastError 27, and a failed write or
 * read marks the device gone so that no later exchange writes.
 */
#include "gsm/TWorkCom.h"
#include "common/Cp1251.h"
#include "gsm/AtLineReader.h"
#include "gsm/ModemLog.h"
#include "gsm/ModemReply.h"
#include "gsm/PortMap.h"

#include <cerrno>
#include <chrono>

namespace {
// The most bytes asked for in one read call.
constexpr qsizetype kReadBuffer = 255;
// With AnswerWait::FirstBytes, silence through both of these reads means the modem gave no answer.
constexpr int kReadsPerExchange = 2;
// SetAside drops the oldest lines beyond this count.
constexpr qsizetype kUnsolicitedKept = 256;
using Clock = std::chrono::steady_clock;
} // namespace

TWorkCom::TWorkCom(quint8 portNumber, const QString &logFileName) {
  Create(portNumber, logFileName);
}

TWorkCom::TWorkCom(const QString &logFileName) {
  CreateSearch(logFileName);
}

TWorkCom::~TWorkCom() {
  Close();
}

// Reloaded by every Open, so each port tried in a search starts from the same values.
void TWorkCom::SetDefaults() {
  BaudRate = 57600;
  ByteSize = 8;
  Parity = 0;
  StopBits = 0;
  ReadIntervalTimeout = 1;
  ReadTotalTimeoutMultiplier = 2;
  ReadTotalTimeoutConstant = 300;
  WriteTotalTimeoutMultiplier = 2;
  WriteTotalTimeoutConstant = 300;
}

void TWorkCom::SetLogging() {
  // Logging is on only when a log file name was given.
  LogEnabled = !LogFileName.isEmpty();
}

bool TWorkCom::Open(quint8 portNumber) {
  PortNumber = portNumber;
  LastError = link_error::None;
  SetDefaults();
  // An empty path means the port number maps to no device, which is reported as ENOENT.
  const QString path = port_map::devicePath(portNumber);
  try {
    if (path.isEmpty())
      throw SerialError(ENOENT);
    if (wakeUp_->error() != 0)
      throw SerialError(wakeUp_->error()); // a link that could not be stopped is not made
    Handle = std::make_unique<SerialPort>(path);
    // The port gets the shared event so that interrupt() can end a wait it is in.
    Handle->setWakeUp(wakeUp_);
  } catch (const SerialError &e) {
    RememberFailure(e);
    Handle.reset();
    // A failed open leaves no handle, and LastError is 1.
    LastError = link_error::OpenFailed;
    return false;
  }
  return true;
}

void TWorkCom::Close() {
  Handle.reset();
}

void TWorkCom::RememberFailure(const SerialError &error) {
  lastSystemError_ = error.code();
  lastSystemText_ = error.text();
}

void TWorkCom::LogCodeError() {
  Log(QStringLiteral("CodeError: %1(%2)").arg(lastSystemError_).arg(lastSystemText_));
}

bool TWorkCom::Configure() {
  if (!Handle)
    return true;
  LineState state;
  try {
    // The event mask and queue sizes of a Windows port have no counterpart here.
    Handle->purge();
    // The current state is read first so that the fields not set below keep the port's own values.
    state = Handle->state();
  } catch (const SerialError &e) {
    RememberFailure(e);
    Close();
    LastError = link_error::PrepareFailed;
    LogCodeError();
    return false;
  }
  state.BaudRate = BaudRate;
  state.ByteSize = ByteSize;
  state.Parity = Parity;
  state.StopBits = StopBits;
  // ApplyState has already closed the port and set LastError 3, so only the log entry is added
  // here.
  if (!ApplyState(state)) {
    LogCodeError();
    return false;
  }
  // The time-outs are read, changed and written back in the same way as the state.
  CommTimeouts timeouts = Handle->timeouts();
  timeouts.ReadIntervalTimeout = ReadIntervalTimeout;
  timeouts.ReadTotalTimeoutMultiplier = ReadTotalTimeoutMultiplier;
  timeouts.ReadTotalTimeoutConstant = ReadTotalTimeoutConstant;
  timeouts.WriteTotalTimeoutMultiplier = WriteTotalTimeoutMultiplier;
  timeouts.WriteTotalTimeoutConstant = WriteTotalTimeoutConstant;
  if (!ApplyTimeouts(timeouts)) {
    LogCodeError();
    return false;
  }
  return true;
}

// Any error reading the state is swallowed and gives a default record.
LineState TWorkCom::CurrentState() const {
  if (!Handle)
    return {};
  try {
    return Handle->state();
  } catch (const SerialError &) {
    return {};
  }
}

bool TWorkCom::ApplyState(const LineState &state) {
  try {
    // A closed link is treated as EBADF, so it goes through the same refusal path: closed, with
    // LastError 3.
    if (!Handle)
      throw SerialError(EBADF);
    Handle->setState(state);
    return true;
  } catch (const SerialError &e) {
    RememberFailure(e);
    Close();
    LastError = link_error::StateRefused;
    return false;
  }
}

CommTimeouts TWorkCom::CurrentTimeouts() const {
  return Handle ? Handle->timeouts() : CommTimeouts{};
}

bool TWorkCom::ApplyTimeouts(const CommTimeouts &timeouts) {
  if (!Handle) {
    RememberFailure(SerialError(EBADF));
    LastError = link_error::TimeoutsRefused;
    return false;
  }
  Handle->setTimeouts(timeouts);
  return true;
}

// Input still waiting would otherwise be read as part of the next answer. Its unsolicited lines
// are kept and everything else is discarded.
void TWorkCom::Purge() {
  if (!Handle || DeviceGone())
    return;
  try {
    AtLineReader waiting({}, false);
    waiting.add(Handle->readWaiting());
    SetAside(waiting.unsolicited());
    Handle->purge();
  } catch (const SerialError &e) {
    NoteExchangeFailure(e);
  }
}

// Example: with 250 lines kept and 10 new ones, the list reaches 260 and the 4 oldest are removed.
void TWorkCom::SetAside(const QList<QByteArray> &lines) {
  unsolicited_.append(lines);
  if (unsolicited_.size() > kUnsolicitedKept)
    unsolicited_.remove(0, unsolicited_.size() - kUnsolicitedKept);
}

void TWorkCom::Log(const QByteArray &text) {
  if (LogEnabled)
    modem_log::append(LogFileName, PortNumber, text);
}

// The text is converted to cp1251 bytes before it is logged.
void TWorkCom::Log(const QString &text) {
  Log(cp1251::encode(text));
}

QByteArray TWorkCom::Exchange(const QByteArray &command, const QByteArray &expected, AnswerWait wait) {
  // These are reset first so that CommandWritten() and LastFinal() describe this call only, even
  // one refused at once.
  commandWritten_ = false;
  lastFinal_ = {};
  if (RefuseInterrupted())
    return {};
  Log(QByteArray("WRITE\r\n") + command);
  Purge();
  try {
    if (Handle && !DeviceGone()) {
      // This is set before the write, so a command only partly written still counts as written.
      commandWritten_ = true;
      if (Handle->write(command) < command.size())
        throw SerialError(ETIMEDOUT); // the modem took no more within the write limit
    }
  } catch (const SerialError &e) {
    NoteExchangeFailure(e);
  }
  // The deadline runs from after the write, not from the start of the call.
  const auto lateUntil = Clock::now() + std::chrono::milliseconds(LateAnswerLimit);
  // NoAnswer is presumed until the reply shows a final answer.
  LastError = link_error::NoAnswer;
  ModemReply reply(command, expected);
  // With no time limit given, a read is bounded only by the port's time-outs. A failure marks the
  // device gone, which ends goOn().
  auto readOnce = [&](std::optional<Clock::time_point> notAfter) {
    try {
      reply.add(Handle->read(kReadBuffer, notAfter));
    } catch (const SerialError &e) {
      NoteExchangeFailure(e);
    }
  };
  auto goOn = [&] { return Handle && !DeviceGone() && !Interrupted() && !reply.complete(); };
  for (int i = 0; i < kReadsPerExchange && goOn(); ++i)
    readOnce(std::nullopt);
  // An answer under way, or one the modem owes, is read to its end before anything else is
  // sent: what the modem finally says is what counts.
  if (wait == AnswerWait::Owed || reply.begun())
    while (goOn() && Clock::now() < lateUntil)
      readOnce(lateUntil);
  // LastError is 0 whenever a final answer came, whatever that answer was.
  if (reply.finalAnswer())
    LastError = link_error::None;
  // This is recorded even when the answer did not end, and then it says so.
  lastFinal_ = reply.final();
  SetAside(reply.unsolicited());
  // An answer completed before the stop took effect still counts.
  if (LastError != link_error::None)
    RefuseInterrupted();
  Log(QByteArray("READ\r\n") + reply.text());
  // The log above holds the full text, but the answer returned excludes the unsolicited lines.
  return reply.answer();
}

void TWorkCom::WithdrawPrompt() {
  if (!Handle || DeviceGone() || RefuseInterrupted())
    return;
  // ESC ends a text input that the modem may have begun.
  const QByteArray escape(1, '\x1B');
  Log(QByteArray("WRITE\r\n") + escape);
  try {
    if (Handle->write(escape) < escape.size())
      throw SerialError(ETIMEDOUT);
  } catch (const SerialError &e) {
    NoteExchangeFailure(e);
  }
  // The wait runs from after the ESC is written.
  const auto until = Clock::now() + std::chrono::milliseconds(PromptWithdrawWait);
  AtLineReader reply({}, false);
  while (Handle && !DeviceGone() && !Interrupted() && !reply.complete() && Clock::now() < until) {
    try {
      reply.add(Handle->read(kReadBuffer, until));
    } catch (const SerialError &e) {
      NoteExchangeFailure(e);
    }
  }
  SetAside(reply.unsolicited());
  Log(QByteArray("READ\r\n") + reply.received());
  // A stop that came during the wait leaves LastError 27. Otherwise LastError is untouched.
  RefuseInterrupted();
}

void TWorkCom::interrupt() {
  // Raising an event that is already raised does nothing, so repeated calls are harmless.
  wakeUp_->raise();
}

bool TWorkCom::RefuseInterrupted() {
  if (!Interrupted())
    return false;
  LastError = link_error::Interrupted;
  // Only the first refusal is logged, as ECANCELED. Later ones only set LastError.
  if (!interruptLogged_) {
    interruptLogged_ = true;
    RememberFailure(SerialError(ECANCELED));
    LogCodeError();
  }
  return true;
}

void TWorkCom::NoteExchangeFailure(const SerialError &error) {
  // A stop is not a failure of the device; anything else leaves the link unusable: a device
  // gone (EIO, ENXIO, ENODEV, a hang-up), or a write or read that failed otherwise.
  if (error.code() == ECANCELED || DeviceGone())
    return;
  // Setting this text is what makes DeviceGone() true.
  goneText_ = error.text();
  RememberFailure(error);
  LogCodeError();
}

void TWorkCom::SendInitialisation() {
  // Error reports as text, result codes on and as words, no echo; the answers are not examined.
  for (const char *command : {"AT+CMEE=2\r\n", "ATQ0\r\n", "ATV1\r\n", "ATE0\r\n"})
    Exchange(command, "OK");
  // LastError is cleared whatever these commands answered.
  LastError = link_error::None;
}

void TWorkCom::Create(quint8 portNumber, const QString &logFileName) {
  LastError = link_error::None;
  LogFileName = logFileName;
  SetLogging();
  // A failure here leaves its own code: 1 from Open, or 3, 4 or 5 from Configure.
  if (!Open(portNumber) || !Configure())
    return;
  Exchange("AT\r\n", "OK");
  if (LastError != link_error::None)
    return; // the port stays open, but the modem is silent
  // This is reached only when the probe got a final answer of some kind.
  SendInitialisation();
}

// After a search that finds nothing, LastError is whatever the last port left. Example: 2 if it
// would not open, or 26 with the port closed if it opened but stayed silent.
void TWorkCom::CreateSearch(const QString &logFileName) {
  LogFileName = logFileName;
  SetLogging();
  SetDefaults();
  for (int n = port_map::kFirstPort; n <= port_map::kLastPort; ++n) {
    if (RefuseInterrupted()) {
      Close();
      return;
    }
    if (!Open(quint8(n))) {
      LastError = link_error::SearchFailed;
      continue;
    }
    // Every failure path of Configure has already closed the port, so the loop moves on without
    // calling Close().
    if (!Configure())
      continue;
    Exchange("AT\r\n", "OK");
    // A stop ends the whole search, not just this port.
    if (LastError == link_error::Interrupted) {
      Close();
      return;
    }
    if (LastError != link_error::None) {
      Close();
      continue;
    }
    SendInitialisation();
    // The first port whose modem answered stays open.
    return;
  }
}
