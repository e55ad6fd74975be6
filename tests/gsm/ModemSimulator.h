#pragma once
// A GSM modem of our own on a pseudo-terminal, answering AT commands in PDU mode from a
// thread of its own. The link under test opens devicePath() like any serial device.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <atomic>
#include <thread>

class ModemSimulator {
public:
  enum class Behaviour {
    Normal,    // "OK" to commands, the prompt to AT+CMGS, "+CMGS: n" to a PDU of the announced length
    Silent,    // answers nothing: a serial device without a modem
    ErrorToAll // "ERROR" to every command
  };

  // One message as the modem decoded it from a received PDU.
  struct Message {
    QByteArray pdu; // the hex text as received, without Ctrl-Z
    QString number; // destination digits
    int addressLength = 0;
    int coding = 0; // data coding scheme
    int userDataLength = 0;
    QByteArray septets; // 7-bit: the septet values
    QString text;       // 7-bit: septets read as ASCII; UCS-2: the characters
    bool reportRequested = false; // TP-SRR
  };

  // One piece of a scripted answer: the modem waits delayMs, then writes the bytes. A delay
  // beyond the link's wait for the first bytes makes a late answer.
  struct Piece {
    int delayMs = 0;
    QByteArray bytes;
  };
  using Script = QList<Piece>;

  explicit ModemSimulator(Behaviour behaviour = Behaviour::Normal);
  ~ModemSimulator();
  ModemSimulator(const ModemSimulator &) = delete;
  ModemSimulator &operator=(const ModemSimulator &) = delete;

  QString devicePath() const { return path_; }

  // The answer to AT+CMGS instead of the prompt (an error report; empty: stay silent).
  void refusePrompt(const QByteArray &answer);
  // The answer to the PDU with this index (0 = first received) instead of "+CMGS: n".
  void refusePdu(int index, const QByteArray &answer);
  // The prompt to the send command with this index (0 = first AT+CMGS received) comes after
  // delayMs: a slow modem whose prompt may come after the link stopped waiting. Whatever
  // follows on the line meanwhile is taken as the message text, as a real modem takes it.
  void delayPrompt(int index, int delayMs);
  // What the modem answers when ESC ends the text input after a prompt (nothing by default;
  // many modems say "OK"). ESC while no text is awaited is ignored.
  void setEscapeAnswer(const QByteArray &answer);
  // The answer to one command line (without its terminator) instead of the usual one.
  void setReply(const QByteArray &command, const QByteArray &reply);
  // The same, in pieces written one after the other (a reply given as a script and as
  // setReply() or refusePdu() is the script's).
  void scriptReply(const QByteArray &command, const Script &script);
  // The answer to the PDU with this index, in pieces: late answers, unsolicited lines inside.
  void scriptPdu(int index, const Script &script);
  // The modem goes away, like a device pulled out, once this many send commands (AT+CMGS)
  // and PDUs are on record, before it answers the last of them: the pseudo-terminal's master
  // side is closed, so the link's next read or write fails (EIO, a hang-up).
  void vanishAfter(int sendCommands, int messages = 0);
  // The same at once, from the test's thread.
  void vanish();
  bool vanished() const { return vanished_; }
  // Every answer goes out in two pieces: its first two bytes, then the rest a little later.
  void setSplitAnswers(bool on) { split_ = on; }
  // While held the modem takes nothing off the line, like a modem holding CTS low: the line
  // fills up and the link's writes wait.
  void setHeld(bool held) { held_ = held; }
  // Waits until the line holds bytes the modem has not taken; false after 10 s.
  bool waitForPending() const;
  // After accepting a PDU that asks for a status report (answered "+CMGS: n"), the modem
  // follows its answer with the report "+CDS:" of reference n and this status (TP-ST); -1:
  // reports come only as the test sends them.
  void reportOnAccept(int status) { reportStatus_ = status; }
  // An unsolicited status report as the modem announces it, PDU line included.
  static QByteArray statusReport(int reference, const QString &number, int status);
  // The same report as a PDU alone (for a stored report listed by AT+CMGL or read by AT+CMGR).
  static QByteArray statusReportPdu(int reference, const QString &number, int status);
  // Writes unsolicited bytes (such as RING) and returns once the link's side holds them.
  void sendUnsolicited(const QByteArray &bytes);

  QList<QByteArray> commands() const; // command lines received, without terminators
  // The line speed the link had set when each command line arrived, in the order of commands().
  QList<quint32> commandSpeeds() const;
  QList<Message> messages() const;
  QByteArray received() const; // every byte received, in order
  void clearRecord();
  // Waits until at least this many command lines and PDUs are on record; false when 10 s
  // passed first (a hang guard only).
  bool waitForReceived(int commands, int messages = 0) const;
  // Returns once every byte written to the line before the call is on record: a marker sent
  // down the line behind them has arrived (it is left out of the record). False after 10 s.
  bool catchUp();

  static Message decode(const QByteArray &pdu);

private:
  void run();
  void handle(); // consumes complete commands and PDUs in buffer_
  void answer(const QByteArray &bytes);
  void play(const Script &script);
  void closeMaster();
  bool vanishDue() const; // under mutex_

  Behaviour behaviour_;
  int master_ = -1;
  int slave_ = -1; // kept open so the line stays up while no link holds it
  QString path_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> split_{false};
  std::atomic<bool> held_{false};
  std::atomic<bool> vanished_{false};
  std::atomic<int> reportStatus_{-1};
  std::thread thread_;

  mutable QMutex mutex_;
  mutable QWaitCondition recorded_; // a command line or a PDU went on record
  QByteArray buffer_;
  bool awaitingPdu_ = false;
  int announcedLength_ = 0; // of the last AT+CMGS
  QByteArray promptRefusal_;
  bool promptRefused_ = false;
  QMap<int, QByteArray> pduRefusals_;
  QMap<int, int> promptDelays_;
  QByteArray escapeAnswer_;
  int sendCommands_ = 0; // AT+CMGS lines received
  QMap<QByteArray, QByteArray> replies_;
  QMap<QByteArray, Script> replyScripts_;
  QMap<int, Script> pduScripts_;
  int vanishSends_ = -1; // -1: never
  int vanishMessages_ = 0;
  QList<QByteArray> commands_;
  QList<quint32> commandSpeeds_;
  QList<Message> messages_;
  QByteArray received_;
  bool caughtUp_ = false;
};
