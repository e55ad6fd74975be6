/*
 * Stands in for a GSM modem at the far end of a pseudo-terminal. The link under test opens the
 * slave side, and a background thread reads the master side. run() appends what arrives to a
 * record and a parse buffer under mutex_. handle() takes complete command lines (ended by CR) and,
 * after an AT+CMGS prompt, PDUs (ended by Ctrl-Z). Each one is recorded and recorded_ is woken,
 * then it is answered from whatever the test set up. The test thread configures replies through
 * the setters, which lock the same mutex. It reads the record through the getters and waits with
 * waitForReceived() or catchUp(). Replies and scripts are written after the lock is released, so
 * the test can still read the record while a delayed piece sleeps.
 */
#include "ModemSimulator.h"
#include "PtyLineSpeed.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Ctrl-Z ends the PDU text after a prompt; ESC cancels that text input instead.
constexpr char kCtrlZ = 26;
constexpr char kEscape = 27;
// Written on the line's own side by catchUp(); no link sends these bytes.
constexpr char kCatchUpMarker[] = "\002catch-up\003";
// The marker's length without the terminating NUL.
constexpr qsizetype kCatchUpMarkerSize = sizeof kCatchUpMarker - 1;

// Parses the two hex characters at pos as one octet and moves pos past them. Beyond the end mid()
// is empty and toInt() gives 0, so short PDUs read as zeros.
int hexAt(const QByteArray &hex, qsizetype &pos) {
  const int v = hex.mid(pos, 2).toInt(nullptr, 16);
  pos += 2;
  return v;
}
} // namespace

// Raw mode on the slave stops echo and line editing, so the link's bytes reach the master
// unchanged. The master is made non-blocking, so the writes in answer() loop on EAGAIN. The thread
// starts last because run() uses master_ and slave_.
ModemSimulator::ModemSimulator(Behaviour behaviour) : behaviour_(behaviour) {
  char name[256] = {};
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty failed");
  termios tio{};
  tcgetattr(slave_, &tio);
  cfmakeraw(&tio);
  tcsetattr(slave_, TCSANOW, &tio);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  path_ = QString::fromLocal8Bit(name);
  thread_ = std::thread([this] { run(); });
}

// stop_ and join() come before any close, so the thread never polls or reads a closed descriptor.
ModemSimulator::~ModemSimulator() {
  stop_ = true;
  thread_.join();
  ::close(slave_);
  closeMaster();
}

// vanished_ also ends run()'s loop. Resetting master_ to -1 makes a second call close nothing.
void ModemSimulator::closeMaster() {
  vanished_ = true;
  if (master_ >= 0)
    ::close(master_);
  master_ = -1;
}

// The thread is joined first, so the master is closed while no read or answer is under way.
// joinable() lets a second call, or the destructor after it, skip the join.
void ModemSimulator::vanish() {
  stop_ = true;
  if (thread_.joinable())
    thread_.join();
  closeMaster();
}

void ModemSimulator::vanishAfter(int sendCommands, int messages) {
  QMutexLocker lock(&mutex_);
  vanishSends_ = sendCommands;
  vanishMessages_ = messages;
}

// Caller holds mutex_. Send commands are counted from the recorded lines, case-insensitively, so
// clearRecord() also restarts the count. For example, after vanishAfter(2, 1) it becomes true once
// the second AT+CMGS and the first PDU are both on record.
bool ModemSimulator::vanishDue() const {
  if (vanishSends_ < 0)
    return false;
  const auto sends = std::count_if(commands_.begin(), commands_.end(), [](const QByteArray &line) {
    return line.toUpper().startsWith("AT+CMGS=");
  });
  return sends >= vanishSends_ && messages_.size() >= vanishMessages_;
}

void ModemSimulator::scriptReply(const QByteArray &command, const Script &script) {
  QMutexLocker lock(&mutex_);
  replyScripts_.insert(command, script);
}

void ModemSimulator::scriptPdu(int index, const Script &script) {
  QMutexLocker lock(&mutex_);
  pduScripts_.insert(index, script);
}

// Runs in the modem thread without mutex_. stop_ is checked after every sleep, so shutting down
// waits for at most one piece's delay.
void ModemSimulator::play(const Script &script) {
  for (const Piece &piece : script) {
    if (piece.delayMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(piece.delayMs));
    if (stop_)
      return;
    answer(piece.bytes);
  }
}

// Applies to every later AT+CMGS. Since no PDU is awaited after a refusal, what the link sends
// next is parsed as command lines.
void ModemSimulator::refusePrompt(const QByteArray &answer) {
  QMutexLocker lock(&mutex_);
  promptRefused_ = true;
  promptRefusal_ = answer;
}

void ModemSimulator::refusePdu(int index, const QByteArray &answer) {
  QMutexLocker lock(&mutex_);
  pduRefusals_.insert(index, answer);
}

void ModemSimulator::delayPrompt(int index, int delayMs) {
  QMutexLocker lock(&mutex_);
  promptDelays_.insert(index, delayMs);
}

void ModemSimulator::setEscapeAnswer(const QByteArray &answer) {
  QMutexLocker lock(&mutex_);
  escapeAnswer_ = answer;
}

void ModemSimulator::setReply(const QByteArray &command, const QByteArray &reply) {
  QMutexLocker lock(&mutex_);
  replies_.insert(command, reply);
}

// FIONREAD on the slave counts the bytes waiting for the link. The wait ends once that count has
// grown by the size written, or after 2 s.
void ModemSimulator::sendUnsolicited(const QByteArray &bytes) {
  int before = 0;
  ioctl(slave_, FIONREAD, &before);
  answer(bytes);
  QElapsedTimer timer;
  timer.start();
  int pending = 0;
  while (timer.elapsed() < 2000 && ioctl(slave_, FIONREAD, &pending) == 0 && pending < before + bytes.size())
    std::this_thread::yield();
}

QList<QByteArray> ModemSimulator::commands() const {
  QMutexLocker lock(&mutex_);
  return commands_;
}

QList<quint32> ModemSimulator::commandSpeeds() const {
  QMutexLocker lock(&mutex_);
  return commandSpeeds_;
}

QList<ModemSimulator::Message> ModemSimulator::messages() const {
  QMutexLocker lock(&mutex_);
  return messages_;
}

QByteArray ModemSimulator::received() const {
  QMutexLocker lock(&mutex_);
  return received_;
}

void ModemSimulator::clearRecord() {
  QMutexLocker lock(&mutex_);
  commands_.clear();
  commandSpeeds_.clear();
  messages_.clear();
  received_.clear();
}

// One deadline covers every wakeup, so spurious or unrelated wakeups don't extend the 10 s. On
// timeout, the result is the check as it stands.
bool ModemSimulator::waitForReceived(int commands, int messages) const {
  QMutexLocker lock(&mutex_);
  const QDeadlineTimer deadline(10000);
  while (commands_.size() < commands || messages_.size() < messages)
    if (!recorded_.wait(&mutex_, deadline))
      return commands_.size() >= commands && messages_.size() >= messages;
  return true;
}

bool ModemSimulator::catchUp() {
  {
    QMutexLocker lock(&mutex_);
    // Cleared first so that a flag left by an earlier marker can't end this wait.
    caughtUp_ = false;
  }
  // Bytes written on the slave side queue behind whatever the link has already written.
  for (qsizetype done = 0; done < kCatchUpMarkerSize;) {
    // Writing on the slave puts the marker on the line exactly as the link's own bytes go. EAGAIN
    // and EINTR are retried, and any other failure returns false.
    const ssize_t n = ::write(slave_, kCatchUpMarker + done, size_t(kCatchUpMarkerSize - done));
    if (n > 0)
      done += n;
    else if (errno != EAGAIN && errno != EINTR)
      return false;
  }
  QMutexLocker lock(&mutex_);
  const QDeadlineTimer deadline(10000);
  while (!caughtUp_)
    if (!recorded_.wait(&mutex_, deadline))
      return caughtUp_;
  return true;
}

bool ModemSimulator::waitForPending() const {
  // Only polls the master and never reads it. While setHeld(true) keeps run() from reading, this
  // reports that the link's bytes are waiting.
  pollfd p{master_, POLLIN, 0};
  return poll(&p, 1, 10000) > 0 && (p.revents & POLLIN);
}

void ModemSimulator::run() {
  char buf[512];
  while (!stop_ && !vanished_) {
    // Nothing is taken off the line while held, so the pseudo-terminal's buffer fills and the
    // link's writes back up.
    if (held_) {
      poll(nullptr, 0, 10);
      continue;
    }
    pollfd p{master_, POLLIN, 0};
    // The 10 ms timeout makes the loop notice stop_ and vanished_ soon after they are set.
    if (poll(&p, 1, 10) <= 0)
      continue;
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0)
      continue;
    {
      QMutexLocker lock(&mutex_);
      // received_ keeps every byte for received(). buffer_ keeps only what handle() has not yet
      // consumed.
      received_.append(buf, n);
      buffer_.append(buf, n);
      // The marker is the last thing on the line and holds neither CR nor Ctrl-Z, so nothing
      // has consumed any of it yet.
      if (received_.endsWith(QByteArrayView(kCatchUpMarker, kCatchUpMarkerSize))) {
        received_.chop(kCatchUpMarkerSize);
        buffer_.chop(kCatchUpMarkerSize);
        caughtUp_ = true;
        recorded_.wakeAll();
      }
    }
    // Called without mutex_, since handle() takes the lock itself and releases it before
    // answering.
    handle();
  }
}

void ModemSimulator::answer(const QByteArray &bytes) {
  auto put = [this](const QByteArray &piece) {
    qsizetype done = 0;
    while (done < piece.size()) {
      // master_ is non-blocking, so a full line gives EAGAIN and the loop retries until every byte
      // is out. Other errors drop the rest of the piece.
      const ssize_t n = ::write(master_, piece.constData() + done, size_t(piece.size() - done));
      if (n > 0)
        done += n;
      else if (errno != EAGAIN && errno != EINTR)
        return;
    }
  };
  // Answers of two bytes or fewer go out whole. For "\r\nOK\r\n", the pieces are "\r\n" and
  // "OK\r\n".
  if (split_ && bytes.size() > 2) {
    put(bytes.left(2));
    // Long enough for the link's read to end between the pieces.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    put(bytes.mid(2));
  } else {
    put(bytes);
  }
}

void ModemSimulator::handle() {
  // Loops until buffer_ holds no complete command or PDU. Several lines that arrive in one read
  // are each answered in turn.
  for (;;) {
    QByteArray reply;
    Script script;
    {
      QMutexLocker lock(&mutex_);
      // Checked on every pass, so a due vanish closes the master before the command or PDU that
      // made it due is answered.
      if (vanishDue() || vanished_) {
        closeMaster();
        return;
      }
      if (awaitingPdu_) {
        // Stripped here because the prompt is given as soon as the command's CR arrives, before
        // any LF that follows it.
        while (buffer_.startsWith('\n')) // the LF after the command's CR
          buffer_.remove(0, 1);
        const qsizetype end = buffer_.indexOf(kCtrlZ);
        const qsizetype cancel = buffer_.indexOf(kEscape);
        // An ESC before any Ctrl-Z cancels the text. Everything up to and including the ESC is
        // dropped, nothing is recorded as a message, and the next bytes are parsed as commands.
        if (cancel >= 0 && (end < 0 || cancel < end)) {
          buffer_.remove(0, cancel + 1);
          awaitingPdu_ = false;
          const QByteArray cancelled = escapeAnswer_;
          lock.unlock();
          if (!cancelled.isEmpty())
            answer(cancelled);
          continue;
        }
        // No Ctrl-Z yet: the PDU stays in buffer_ until more bytes arrive.
        if (end < 0)
          return;
        const QByteArray pdu = buffer_.left(end);
        buffer_.remove(0, end + 1);
        awaitingPdu_ = false;
        // Taken before the append, so the first PDU has index 0 for refusePdu() and scriptPdu(),
        // and "+CMGS: 1" in the reply.
        const int index = int(messages_.size());
        messages_.append(decode(pdu));
        recorded_.wakeAll();
        // A silent modem still records the PDU and wakes waiters; it just never answers.
        if (behaviour_ == Behaviour::Silent)
          continue;
        // Like a real modem: the length announced with AT+CMGS must be the octets after the
        // service centre address, or the PDU is refused.
        qsizetype pos = 0;
        // Hex characters halved, less the service centre length octet and the service centre
        // octets it announces. For a 40-character PDU starting "00", this gives 20 - 1 - 0 = 19,
        // which must equal the AT+CMGS length.
        const int tpduOctets = int(pdu.size() / 2) - 1 - hexAt(pdu, pos);
        if (vanishDue())
          continue; // goes away at the top of the loop, before answering
        // A script for this index wins over a refusal, and both win over the length check. An odd
        // number of hex characters is refused like a wrong length.
        if (pduScripts_.contains(index))
          script = pduScripts_.value(index);
        else if (pduRefusals_.contains(index))
          reply = pduRefusals_.value(index);
        else if (pdu.size() % 2 != 0 || tpduOctets != announcedLength_)
          reply = "\r\n+CMS ERROR: 304\r\n";
        else {
          reply = QByteArray("\r\n+CMGS: ") + QByteArray::number(index + 1) + "\r\n\r\nOK\r\n";
          // The report's reference is the "+CMGS" number wrapped at 256, so message index 255
          // reports reference 0.
          if (reportStatus_ >= 0 && messages_.last().reportRequested)
            reply += statusReport((index + 1) % 256, messages_.last().number, reportStatus_);
        }
      } else {
        // Line ends left over, and an ESC that cancels nothing, go before a command.
        while (buffer_.startsWith('\n') || buffer_.startsWith('\r') || buffer_.startsWith(kEscape))
          buffer_.remove(0, 1);
        const qsizetype end = buffer_.indexOf('\r');
        if (end < 0)
          return;
        const QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        commands_.append(line);
        // The speed is read as each line is parsed, so it is the speed the link had set by then,
        // not when the bytes were written.
        commandSpeeds_.append(ptyLineSpeed(slave_));
        recorded_.wakeAll();
        if (behaviour_ == Behaviour::Silent)
          continue;
        if (vanishDue())
          continue;
        // Exact line matches come first, so setReply() and scriptReply() override ErrorToAll and
        // the AT+CMGS handling.
        if (replyScripts_.contains(line))
          script = replyScripts_.value(line);
        else if (replies_.contains(line))
          reply = replies_.value(line);
        else if (behaviour_ == Behaviour::ErrorToAll)
          reply = "\r\nERROR\r\n";
        else if (line.toUpper().startsWith("AT+CMGS=")) {
          // Counts every AT+CMGS, refused ones too, so delayPrompt(0, …) refers to the first send
          // command received.
          const int send = sendCommands_++;
          if (promptRefused_) {
            reply = promptRefusal_;
          } else {
            // What follows is the text from now on, also while a delayed prompt is to come.
            if (promptDelays_.contains(send))
              script = {{promptDelays_.value(send), "\r\n> "}};
            else
              reply = "\r\n> ";
            awaitingPdu_ = true;
            // mid(8) skips "AT+CMGS="; a length that is not a number reads as 0.
            announcedLength_ = line.mid(8).toInt();
          }
        } else
          reply = "\r\nOK\r\n";
      }
    }
    // Written after the lock is released, so the scripts' sleeps don't block the test's getters.
    // An empty reply, such as an empty refusal, sends nothing.
    if (!reply.isEmpty())
      answer(reply);
    play(script);
  }
}

// Reads a PDU that carries a service centre length octet, then the submit fields in order. For an
// 11-digit address, addressChars is (11 + 1) / 2 * 2 = 12, which covers six octets.
ModemSimulator::Message ModemSimulator::decode(const QByteArray &pdu) {
  Message m;
  m.pdu = pdu;
  qsizetype pos = 0;
  hexAt(pdu, pos); // service centre length
  m.reportRequested = hexAt(pdu, pos) & 0x20; // first octet
  hexAt(pdu, pos);                            // message reference
  m.addressLength = hexAt(pdu, pos);
  hexAt(pdu, pos); // type of address
  // The address field takes whole octets: the digits under the length, rounded up.
  const int addressChars = (m.addressLength + 1) / 2 * 2;
  const QByteArray address = pdu.mid(pos, addressChars);
  pos += addressChars;
  // Each octet holds two digits low nibble first, so each pair is swapped back. "1732547698F0"
  // gives "71234567890F", and the filler F is then removed.
  for (qsizetype i = 0; i + 1 < address.size(); i += 2) {
    m.number += QLatin1Char(address.at(i + 1));
    m.number += QLatin1Char(address.at(i));
  }
  m.number.remove(QLatin1Char('F'));
  hexAt(pdu, pos); // protocol identifier
  m.coding = hexAt(pdu, pos);
  hexAt(pdu, pos); // validity period
  m.userDataLength = hexAt(pdu, pos);
  const QByteArray data = QByteArray::fromHex(pdu.mid(pos));
  // Bit 0x08 of the coding selects UCS-2: two octets per character, high octet first. Any other
  // value is unpacked as 7-bit.
  if (m.coding & 0x08) {
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
      m.text += QChar(char16_t((quint8(data.at(i)) << 8) | quint8(data.at(i + 1))));
  } else {
    for (int k = 0; k < m.userDataLength; ++k) {
      // Septet k starts at bit 7k. For k = 1, that is byte 0 at shift 7: v = data[0] >> 7, plus
      // data[1] << 1. With shift 0 or 1, one byte already holds all seven bits.
      const int bit = k * 7;
      const int byte = bit / 8;
      const int shift = bit % 8;
      int v = (byte < data.size() ? quint8(data.at(byte)) : 0) >> shift;
      if (shift > 1 && byte + 1 < data.size())
        v |= quint8(data.at(byte + 1)) << (8 - shift);
      m.septets.append(char(v & 0x7F));
    }
    // Septet values are read as Latin-1 codes, not through the GSM alphabet, so this text matches
    // the original only for characters with the same code in both.
    m.text = QString::fromLatin1(m.septets);
  }
  return m;
}

QByteArray ModemSimulator::statusReportPdu(int reference, const QString &number, int status) {
  QByteArray address;
  // An odd digit count gets a filler F, so the digits can be swapped in pairs as decode() undoes
  // them.
  const QByteArray digits = number.toLatin1() + (number.size() % 2 ? "F" : "");
  for (qsizetype i = 0; i + 1 < digits.size(); i += 2)
    address += digits.at(i + 1) + QByteArray(1, digits.at(i));
  // Every field as two uppercase hex digits; 5 becomes "05".
  auto hex = [](int v) { return QByteArray::number(v, 16).rightJustified(2, '0').toUpper(); };
  // No service centre address; SMS-STATUS-REPORT; two fixed time stamps.
  return "0006" + hex(reference) + hex(int(number.size())) + "91" + address + "62213121400021" +
         "62213121450021" + hex(status);
}

QByteArray ModemSimulator::statusReport(int reference, const QString &number, int status) {
  const QByteArray pdu = statusReportPdu(reference, number, status);
  // The announced length leaves out the service centre length octet. With an 11-digit number, the
  // PDU has 52 hex characters, or 26 octets, so the line says "+CDS: 25".
  return "\r\n+CDS: " + QByteArray::number(pdu.size() / 2 - 1) + "\r\n" + pdu + "\r\n";
}
