// The serial link and its AT dialogue against simulated modems on pseudo-terminals.
#include "GoldenFile.h"
#include "GsmTestSetup.h"
#include "ModemSimulator.h"
#include "PtyLineSpeed.h"
#include "common/Cp1251.h"
#include "common/TimeFormat.h"
#include "gsm/ModemLog.h"
#include "gsm/SerialSpeed.h"
#include "gsm/TWorkCom.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QtTest>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <memory>
#include <termios.h>
#include <thread>
#include <unistd.h>

using Behaviour = ModemSimulator::Behaviour;
// Registers the simulator's behaviour and LineState with Qt's meta-type system, so
// QTest::addColumn and QFETCH can carry them as values in data rows.
Q_DECLARE_METATYPE(Behaviour)
Q_DECLARE_METATYPE(LineState)

namespace {
// The commands a link sends while opening a port whose modem answers, in this order. The tests
// compare the simulator's record against this list, and the silent rows show that only the first
// one, "AT", goes out when nothing replies.
const QList<QByteArray> kInitCommands = {"AT", "AT+CMEE=2", "ATQ0", "ATV1", "ATE0"};

// The log with every entry header replaced by "<COMn>", so the rest can be compared exactly.
QString withoutHeaders(const QByteArray &log) {
  // The log is decoded as CP1251 before matching, so entries written from Cyrillic text compare as
  // readable strings.
  QString text = cp1251::decode(log);
  // The non-greedy ".*?: " stops at the first colon that has a space after it. A time such as
  // 10:00:00 has no space after its colons, so "Port: COM5 <date> 10:00:00: WRITE" becomes
  // "<COM5>WRITE", with the captured digits put back.
  text.replace(QRegularExpression(QStringLiteral("Port: COM(\\d+) .*?: ")), QStringLiteral("<COM\\1>"));
  return text;
}
} // namespace

// A QtTest fixture: each private slot is one test function, and a slot ending in _data supplies
// the rows for the slot of the same name.
class TestGsmLink : public QObject {
  Q_OBJECT
private slots:
  void init();
  void createOutcome_data();
  void createOutcome();
  void absentPort_data();
  void absentPort();
  void exchangeStops_data();
  void exchangeStops();
  void answerLineByLine_data();
  void answerLineByLine();
  void unsolicitedBetweenCommands();
  void answerInTwoPieces();
  void pendingInputDiscarded();
  void twoLinksOnOnePort();
  void searchFindsModemBehindSilentPorts();
  void searchWithoutModem();
  void lineState_data();
  void lineState();
  void closeRestoresTheLineSettings_data();
  void closeRestoresTheLineSettings();
  void logFileHoldsEveryExchange();
  void logWithoutName();
  void unusableLogDoesNotStopTheLink();
  void logAppends_data();
  void logAppends();
  void logEntriesOfTwoLinksDoNotInterleave();
  void logHeaderWritesTheLongTimeWithoutZone();
  void interruptWhileReading();
  void interruptWhileWriting();

private:
  // Replaced in init() before every test function, so each test starts from a fresh map from port
  // numbers to device paths.
  std::unique_ptr<PrivatePortMap> ports_;
  // Holds the log file and any plain file a test needs. It is replaced with the port map, so no
  // log carries over from one test to the next.
  std::unique_ptr<QTemporaryDir> dir_;
  QString logName() const { return dir_->filePath(QStringLiteral("modem.log")); }
};

void TestGsmLink::init() {
  // QtTest calls init() before each test function and before each of its data rows.
  ports_ = std::make_unique<PrivatePortMap>();
  dir_ = std::make_unique<QTemporaryDir>();
}

void TestGsmLink::createOutcome_data() {
  QTest::addColumn<Behaviour>("behaviour");
  QTest::addColumn<int>("lastError");
  QTest::addColumn<QList<QByteArray>>("commands");
  QTest::newRow("modem answers") << Behaviour::Normal << 0 << kInitCommands;
  QTest::newRow("ERROR to AT still counts as present") << Behaviour::ErrorToAll << 0 << kInitCommands;
  // With no reply to "AT", the constructor sends nothing more and sets LastError to 26, yet the
  // port is still open, as the check below shows.
  QTest::newRow("silent: only AT is sent") << Behaviour::Silent << 26 << QList<QByteArray>{"AT"};
}

void TestGsmLink::createOutcome() {
  QFETCH(Behaviour, behaviour);
  QFETCH(int, lastError);
  QFETCH(QList<QByteArray>, commands);
  ModemSimulator modem(behaviour);
  ports_->map(5, modem.devicePath());
  // An empty log name means the link writes no log; logWithoutName checks this.
  TWorkCom link(5, QString());
  QCOMPARE(int(link.LastError), lastError);
  QCOMPARE(int(link.PortNumber), 5);
  QCOMPARE(modem.commands(), commands);
  // A port whose modem stayed silent remains open until the link goes.
  QVERIFY(link.IsOpen());
  // The golden bytes are compared only when the modem answered, because a silent modem receives
  // only "AT".
  if (lastError == 0)
    QCOMPARE(modem.received(), goldenBytes(QStringLiteral("init.bin")));
}

void TestGsmLink::absentPort_data() {
  QTest::addColumn<QString>("path"); // what COM2 maps to; empty: not mapped
  QTest::newRow("no such device") << "/dev/no-such-modem";
  QTest::newRow("number not mapped") << "";
  QTest::newRow("a plain file is no serial device") << "FILE";
}

void TestGsmLink::absentPort() {
  QFETCH(QString, path);
  // "FILE" is a marker that becomes a real path inside the temporary folder, which exists only at
  // run time.
  if (path == QLatin1String("FILE")) {
    path = dir_->filePath(QStringLiteral("plain"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
  }
  // A working modem on COM1 shows that failing to open COM2 does not lead the link to try other
  // numbers.
  ModemSimulator other; // a modem on another number is not touched
  ports_->map(1, other.devicePath());
  if (!path.isEmpty())
    ports_->map(2, path);
  TWorkCom link(2, logName());
  // All three causes give the same LastError of 1, and the link stays closed.
  QCOMPARE(int(link.LastError), 1);
  QVERIFY(!link.IsOpen());
  QVERIFY(!QFile::exists(logName())); // nothing was sent, so nothing was logged
  QVERIFY(other.commands().isEmpty());
}

void TestGsmLink::exchangeStops_data() {
  QTest::addColumn<QByteArray>("expected");
  QTest::addColumn<QByteArray>("reply");
  QTest::addColumn<int>("lastError");
  // The link stops on the final result it finds and returns the raw bytes read. LastError is 0
  // when the answer ended as expected and 26 when it did not: for example, OK with no "+CSQ" line
  // before it, or BUSY, or a prompt when OK was expected.
  QTest::newRow("OK") << QByteArray("OK") << QByteArray("\r\nOK\r\n") << 0;
  QTest::newRow("lower-case ok") << QByteArray("OK") << QByteArray("\r\nok\r\n") << 0;
  // A +CME or +CMS error ends the exchange with LastError 0, even though the expected text never
  // came.
  QTest::newRow("+CME ERROR ends it") << QByteArray("OK") << QByteArray("\r\n+CME ERROR: 10\r\n") << 0;
  QTest::newRow("+CMS ERROR ends it") << QByteArray(">") << QByteArray("\r\n+CMS ERROR: 304\r\n") << 0;
  QTest::newRow("prompt") << QByteArray(">") << QByteArray("\r\n> ") << 0;
  QTest::newRow("expected text with OK")
      << QByteArray("+CSQ") << QByteArray("\r\n+CSQ: 15,0\r\n\r\nOK\r\n") << 0;
  QTest::newRow("OK without the expected text") << QByteArray("+CSQ") << QByteArray("\r\nOK\r\n") << 26;
  QTest::newRow("no final answer") << QByteArray("OK") << QByteArray("\r\nBUSY\r\n") << 26;
  QTest::newRow("prompt while OK expected") << QByteArray("OK") << QByteArray("\r\n> ") << 26;
}

void TestGsmLink::exchangeStops() {
  QFETCH(QByteArray, expected);
  QFETCH(QByteArray, reply);
  QFETCH(int, lastError);
  ModemSimulator modem;
  modem.setReply("AT+TEST", reply);
  ports_->map(1, modem.devicePath());
  TWorkCom link(1, QString());
  QCOMPARE(int(link.LastError), 0);
  link.LateAnswerLimit = 1000; // an answer begun that never ends is waited for this long
  // The reply is returned exactly as received, CR LF framing included, whether or not the exchange
  // succeeded.
  QCOMPARE(link.Exchange("AT+TEST\r\n", expected), reply);
  QCOMPARE(int(link.LastError), lastError);
}

namespace {
using Script = ModemSimulator::Script;
using Kind = AtFinalResult::Kind;
// The delay in milliseconds before a script's later piece. It is longer than the two 100 ms first
// reads set up in answerLineByLine and far shorter than that test's LateAnswerLimit of 3000.
constexpr int kLate = 700;
} // namespace
Q_DECLARE_METATYPE(ModemSimulator::Script)
Q_DECLARE_METATYPE(AtFinalResult::Kind)

void TestGsmLink::answerLineByLine_data() {
  QTest::addColumn<QByteArray>("command");
  QTest::addColumn<QByteArray>("expected");
  QTest::addColumn<Script>("script");
  QTest::addColumn<int>("lastError");
  QTest::addColumn<Kind>("final");
  QTest::addColumn<int>("code");
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QList<QByteArray>>("setAside");
  // An unsolicited new-message notice, expected in the set-aside list exactly as sent.
  const QByteArray cmti = "\r\n+CMTI: \"SM\",3\r\n";
  // A status report followed by its data line; the row below expects both lines to be set aside as
  // one unsolicited entry.
  const QByteArray cds = "\r\n+CDS: 25\r\n0006F30B911732547698F0621231219521216212312195812100\r\n";
  // Each row gives the command, the text it waits for, the modem's timed pieces, the LastError,
  // the kind of final result, its numeric code (-1 when it has none), the bytes returned without
  // the set-aside lines, and those set-aside lines.
  QTest::newRow("new message before OK")
      << QByteArray("AT+TEST") << QByteArray("OK") << Script{{0, cmti + "\r\nOK\r\n"}} << 0 << Kind::Ok << -1
      << QByteArray("\r\nOK\r\n") << QList<QByteArray>{cmti};
  QTest::newRow("ring between the information and OK")
      << QByteArray("AT+CSQ") << QByteArray("+CSQ") << Script{{0, "\r\n+CSQ: 15,0\r\n\r\nRING\r\n\r\nOK\r\n"}}
      << 0 << Kind::Ok << -1 << QByteArray("\r\n+CSQ: 15,0\r\n\r\nOK\r\n")
      << QList<QByteArray>{"\r\nRING\r\n"};
  QTest::newRow("status report with its PDU line, an OK inside it")
      << QByteArray("AT+TEST") << QByteArray("OK") << Script{{0, cds + "\r\nERROR\r\n"}} << 0 << Kind::Error
      << -1 << QByteArray("\r\nERROR\r\n") << QList<QByteArray>{cds};
  QTest::newRow("the command's own information is its answer")
      << QByteArray("AT+CREG?") << QByteArray("+CREG") << Script{{0, "\r\n+CREG: 0,1\r\n\r\nOK\r\n"}} << 0
      << Kind::Ok << -1 << QByteArray("\r\n+CREG: 0,1\r\n\r\nOK\r\n") << QList<QByteArray>{};
  // An unprompted "+CREG: 1" is set aside, so no answer is left: the returned bytes are empty,
  // LastError is 26 and the final kind is None.
  QTest::newRow("registration report is no answer")
      << QByteArray("AT+TEST") << QByteArray("OK") << Script{{0, "\r\n+CREG: 1\r\n"}} << 26 << Kind::None
      << -1 << QByteArray() << QList<QByteArray>{"\r\n+CREG: 1\r\n"};
  // The information line arrives in time and OK arrives 700 ms later. Because an answer has begun,
  // the link waits within LateAnswerLimit and joins both pieces into one answer.
  QTest::newRow("OK after the wait, the information in time")
      << QByteArray("AT+CSQ") << QByteArray("+CSQ")
      << Script{{0, "\r\n+CSQ: 15,0\r\n"}, {kLate, "\r\nOK\r\n"}} << 0 << Kind::Ok << -1
      << QByteArray("\r\n+CSQ: 15,0\r\n\r\nOK\r\n") << QList<QByteArray>{};
  // The cut falls inside "+CMS ERROR". The joined line is read as a CMS error with code 500.
  QTest::newRow("a report cut in two, its end late")
      << QByteArray("AT+TEST") << QByteArray("OK") << Script{{0, "\r\n+CMS ERR"}, {kLate, "OR: 500\r\n"}} << 0
      << Kind::CmsError << 500 << QByteArray("\r\n+CMS ERROR: 500\r\n") << QList<QByteArray>{};
  QTest::newRow("equipment error in words")
      << QByteArray("AT+TEST") << QByteArray("OK") << Script{{0, "\r\n+CME ERROR: SIM not inserted\r\n"}} << 0
      << Kind::CmeError << -1 << QByteArray("\r\n+CME ERROR: SIM not inserted\r\n") << QList<QByteArray>{};
  QTest::newRow("a maker's words for ERROR")
      << QByteArray("AT+TEST") << QByteArray("OK") << Script{{0, "\r\nCOMMAND NOT SUPPORT\r\n"}} << 0
      << Kind::Error << -1 << QByteArray("\r\nCOMMAND NOT SUPPORT\r\n") << QList<QByteArray>{};
  // The answer starts but never ends. After LateAnswerLimit the partial bytes are returned with
  // LastError 26.
  QTest::newRow("answer begun, never ended")
      << QByteArray("AT+CSQ") << QByteArray("+CSQ") << Script{{0, "\r\n+CSQ: 15,0\r\n"}} << 26 << Kind::None
      << -1 << QByteArray("\r\n+CSQ: 15,0\r\n") << QList<QByteArray>{};
  // Nothing arrives within the first reads, so the link gives up without using LateAnswerLimit,
  // and the OK sent at 700 ms is never read.
  QTest::newRow("silent through the wait: no answer, the late OK is not waited for")
      << QByteArray("AT+TEST") << QByteArray("OK") << Script{{kLate, "\r\nOK\r\n"}} << 26 << Kind::None << -1
      << QByteArray() << QList<QByteArray>{};
}

void TestGsmLink::answerLineByLine() {
  QFETCH(QByteArray, command);
  QFETCH(QByteArray, expected);
  QFETCH(Script, script);
  QFETCH(int, lastError);
  QFETCH(Kind, final);
  QFETCH(int, code);
  QFETCH(QByteArray, answer);
  QFETCH(QList<QByteArray>, setAside);
  ModemSimulator modem;
  modem.scriptReply(command, script);
  ports_->map(1, modem.devicePath());
  TWorkCom link(1, logName());
  QCOMPARE(int(link.LastError), 0);
  // Two reads of 100 ms for the first bytes: a piece written 700 ms on comes late.
  CommTimeouts timeouts = link.CurrentTimeouts();
  // With the multiplier zeroed, only the 100 ms constant sets the read limit, whatever the number
  // of bytes.
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = 100;
  QVERIFY(link.ApplyTimeouts(timeouts));
  link.LateAnswerLimit = 3000;
  // The log is removed after the opening exchanges, so it holds only this exchange's entries.
  QFile::remove(logName());
  QCOMPARE(link.Exchange(command + "\r\n", expected), answer);
  QCOMPARE(int(link.LastError), lastError);
  QCOMPARE(link.LastFinal().kind, final);
  QCOMPARE(link.LastFinal().code, code);
  // TakeUnsolicited hands over the lines set aside and empties the queue; the next line checks
  // that a second call returns nothing.
  QCOMPARE(link.TakeUnsolicited(), setAside);
  QVERIFY(link.TakeUnsolicited().isEmpty());
  // The log keeps every byte received, the lines set aside too.
  const QByteArray log = readFile(logName());
  for (const QByteArray &line : setAside)
    QVERIFY(log.contains(line));
}

void TestGsmLink::unsolicitedBetweenCommands() {
  ModemSimulator modem;
  ports_->map(1, modem.devicePath());
  TWorkCom link(1, QString());
  // The trailing "garbage" has no line end, so it is neither returned in the answer nor set aside
  // as unsolicited.
  modem.sendUnsolicited("\r\n+CMTI: \"SM\",4\r\n\r\nRING\r\ngarbage");
  QCOMPARE(link.Exchange("AT\r\n", "OK"), QByteArray("\r\nOK\r\n"));
  QCOMPARE(link.TakeUnsolicited(), (QList<QByteArray>{"\r\n+CMTI: \"SM\",4\r\n", "\r\nRING\r\n"}));
}

void TestGsmLink::answerInTwoPieces() {
  ModemSimulator modem;
  ports_->map(1, modem.devicePath());
  TWorkCom link(1, logName());
  QCOMPARE(int(link.LastError), 0);
  // The simulator now sends each answer in two writes, so the link must read more than once to get
  // a whole answer.
  modem.setSplitAnswers(true);
  QFile::remove(logName());
  // "\r\n" comes first, "OK\r\n" in the second read; the answer holds both in order.
  QCOMPARE(link.Exchange("AT\r\n", "OK"), QByteArray("\r\nOK\r\n"));
  QCOMPARE(int(link.LastError), 0);
  // Both pieces appear under a single READ entry, so the log records the whole answer once, not
  // each read separately.
  QCOMPARE(withoutHeaders(readFile(logName())),
           QStringLiteral("<COM1>WRITE\r\nAT\r\n\r\n<COM1>READ\r\n\r\nOK\r\n\r\n"));
}

void TestGsmLink::pendingInputDiscarded() {
  ModemSimulator modem;
  ports_->map(1, modem.devicePath());
  TWorkCom link(1, QString());
  modem.sendUnsolicited("\r\nRING\r\n");
  // The RING sent before the command does not show up in the answer, which holds only the OK.
  QCOMPARE(link.Exchange("AT\r\n", "OK"), QByteArray("\r\nOK\r\n"));
}

void TestGsmLink::twoLinksOnOnePort() {
  ModemSimulator modem;
  ports_->map(1, modem.devicePath());
  {
    TWorkCom first(1, QString());
    QCOMPARE(int(first.LastError), 0);
    TWorkCom second(1, QString());
    // A second link on a port that is already open fails with the same LastError, 1, as a port
    // that does not exist.
    QCOMPARE(int(second.LastError), 1);
    // The first link is not disturbed.
    QCOMPARE(first.Exchange("AT\r\n", "OK"), QByteArray("\r\nOK\r\n"));
    QCOMPARE(int(first.LastError), 0);
  }
  // Once the first link is gone the port opens again.
  TWorkCom third(1, QString());
  QCOMPARE(int(third.LastError), 0);
}

void TestGsmLink::searchFindsModemBehindSilentPorts() {
  ModemSimulator silent1(Behaviour::Silent), silent2(Behaviour::Silent), modem;
  ports_->map(1, silent1.devicePath());
  ports_->map(2, silent2.devicePath());
  ports_->map(3, modem.devicePath());
  {
    // Built without a port number, the link searches, starting at COM1 in the log below, and stops
    // at the first port that answers.
    TWorkCom link(logName());
    QCOMPARE(int(link.LastError), 0);
    QCOMPARE(int(link.PortNumber), 3);
    QVERIFY(link.IsOpen());
  }
  // Each silent port got only "AT" before the search moved on.
  QCOMPARE(silent1.commands(), QList<QByteArray>{"AT"});
  QCOMPARE(silent2.commands(), QList<QByteArray>{"AT"});
  QCOMPARE(modem.commands(), kInitCommands);
  const QString log = withoutHeaders(readFile(logName()));
  // A silent port leaves an empty READ entry after its WRITE, and the search then moves to COM2.
  QVERIFY(
      log.startsWith(QStringLiteral("<COM1>WRITE\r\nAT\r\n\r\n<COM1>READ\r\n\r\n<COM2>WRITE\r\nAT\r\n\r\n")));
  // The silent ports were closed again.
  TWorkCom again(1, QString());
  // 26, not 1: the port opens and is found silent. So the search closed COM1 rather than keeping
  // it busy.
  QCOMPARE(int(again.LastError), 26);
}

void TestGsmLink::searchWithoutModem() {
  ModemSimulator silent(Behaviour::Silent);
  ports_->map(1, silent.devicePath());
  // Braces are used because "TWorkCom link(QString());" would declare a function, not a variable.
  TWorkCom link{QString()};
  QCOMPARE(int(link.LastError), 2); // the search ended at a COM30 that does not exist
  QCOMPARE(int(link.PortNumber), 30);
  QVERIFY(!link.IsOpen());
}

void TestGsmLink::lineState_data() {
  QTest::addColumn<LineState>("state");
  QTest::addColumn<bool>("accepted");
  // Builds a LineState from its four fields. The row names show the codes: parity 0 is none and 2
  // is even; stop bits 0 is one, 1 is one and a half, and 2 is two.
  auto s = [](quint32 baud, quint8 bits, quint8 parity, quint8 stop) {
    LineState st;
    st.BaudRate = baud;
    st.ByteSize = bits;
    st.Parity = parity;
    st.StopBits = stop;
    return st;
  };
  QTest::newRow("9600 8N1") << s(9600, 8, 0, 0) << true;
  QTest::newRow("115200 8N1") << s(115200, 8, 0, 0) << true;
  // Accepting 14400 shows the link can set a speed that has no POSIX B constant.
  QTest::newRow("14400 8N2 (not a POSIX rate)") << s(14400, 8, 0, 2) << true;
  QTest::newRow("256000 8N1") << s(256000, 8, 0, 0) << true;
  // A pseudo-terminal carries eight bits without parity only; the kernel's refusal comes through.
  QTest::newRow("7E1 on a pseudo-terminal") << s(115200, 7, 2, 0) << false;
  QTest::newRow("nine data bits") << s(9600, 9, 0, 0) << false;
  QTest::newRow("parity code 5") << s(9600, 8, 5, 0) << false;
  QTest::newRow("stop-bit code 3") << s(9600, 8, 0, 3) << false;
  QTest::newRow("one and a half stop bits with eight data bits") << s(9600, 8, 0, 1) << false;
  QTest::newRow("speed 0") << s(0, 8, 0, 0) << false;
}

void TestGsmLink::lineState() {
  QFETCH(LineState, state);
  QFETCH(bool, accepted);
  ModemSimulator modem;
  ports_->map(1, modem.devicePath());
  TWorkCom link(1, QString());
  QCOMPARE(int(link.LastError), 0);
  // Every row starts from the same line state, with 57600 set by the link when it opened.
  QCOMPARE(link.CurrentState().BaudRate, 57600u); // the link's default
  QCOMPARE(link.ApplyState(state), accepted);
  if (!accepted) {
    // A refused state sets LastError to 3 and leaves the link closed, so the row returns before
    // reading the state back.
    QCOMPARE(int(link.LastError), 3);
    QVERIFY(!link.IsOpen());
    return;
  }
  const LineState now = link.CurrentState();
  QCOMPARE(now.BaudRate, state.BaudRate);
  QCOMPARE(now.ByteSize, state.ByteSize);
  QCOMPARE(now.Parity, state.Parity);
  QCOMPARE(now.StopBits, state.StopBits);
  // After an accepted change, both kinds of flow control are still off.
  QVERIFY(!now.HardwareFlow && !now.SoftwareFlow);
}

namespace {
// The line settings of a terminal that a link may change, speed included.
struct LineSettings {
  // The whole termios block, compared field by field in compareSettings.
  termios tio{};
  // Read apart from tio by ptyLineSpeed and compared on its own, so speeds such as 14400 and
  // 256000 are checked too.
  quint32 speed = 0;
};

LineSettings lineSettings(int fd) {
  LineSettings s;
  if (tcgetattr(fd, &s.tio) != 0)
    qFatal("tcgetattr failed");
  s.speed = ptyLineSpeed(fd);
  return s;
}

void compareSettings(const LineSettings &now, const LineSettings &found) {
  QCOMPARE(now.speed, found.speed);
  QCOMPARE(now.tio.c_iflag, found.tio.c_iflag);
  QCOMPARE(now.tio.c_oflag, found.tio.c_oflag);
  QCOMPARE(now.tio.c_cflag, found.tio.c_cflag);
  QCOMPARE(now.tio.c_lflag, found.tio.c_lflag);
  // Compares every one of the NCCS control characters, so a changed VMIN or VTIME after close is
  // caught.
  for (int i = 0; i < NCCS; ++i)
    QCOMPARE(int(now.tio.c_cc[i]), int(found.tio.c_cc[i]));
}
} // namespace

// How a terminal was set before a link used it, and what the link does to it.
enum class StartSettings { Cooked9600, RawOffTable };
// OpenOnly only opens the link, StateApplied changes speed and stop bits, and Interrupted calls
// interrupt() before the link goes.
enum class LinkUse { OpenOnly, StateApplied, Interrupted };
Q_DECLARE_METATYPE(StartSettings)
Q_DECLARE_METATYPE(LinkUse)

void TestGsmLink::closeRestoresTheLineSettings_data() {
  QTest::addColumn<StartSettings>("start");
  QTest::addColumn<LinkUse>("use");
  QTest::newRow("cooked at 9600, opened") << StartSettings::Cooked9600 << LinkUse::OpenOnly;
  QTest::newRow("cooked at 9600, another speed and stop bits")
      << StartSettings::Cooked9600 << LinkUse::StateApplied;
  QTest::newRow("cooked at 9600, stopped link") << StartSettings::Cooked9600 << LinkUse::Interrupted;
  QTest::newRow("raw at 14400, a speed off the table, opened")
      << StartSettings::RawOffTable << LinkUse::OpenOnly;
  QTest::newRow("raw at 14400, another speed") << StartSettings::RawOffTable << LinkUse::StateApplied;
}

void TestGsmLink::closeRestoresTheLineSettings() {
  QFETCH(StartSettings, start);
  QFETCH(LinkUse, use);
  ModemSimulator modem;
  ports_->map(1, modem.devicePath());
  // A descriptor of our own keeps reading the line's settings beside the link.
  const int fd =
      ::open(modem.devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  QVERIFY(fd >= 0);
  // The guard closes the descriptor on every way out, including when a QVERIFY or QCOMPARE returns
  // early.
  const auto closeFd = qScopeGuard([fd] { ::close(fd); });
  termios tio = lineSettings(fd).tio;
  if (start == StartSettings::Cooked9600) {
    // The cooked start switches on canonical input, echo and output processing, none of which the
    // link leaves on while it holds the port, so a missed restore shows up in the comparison.
    tio.c_iflag |= ICRNL | IXON;
    tio.c_oflag |= OPOST | ONLCR;
    tio.c_lflag |= ICANON | ECHO | ECHOE | ISIG | IEXTEN;
    tio.c_cc[VMIN] = 1;
    // VMIN 1 and VTIME 5 are explicit values that compareSettings must find again after the link
    // closes.
    tio.c_cc[VTIME] = 5;
    cfsetspeed(&tio, B9600);
    QCOMPARE(tcsetattr(fd, TCSANOW, &tio), 0);
  } else {
    QCOMPARE(tcsetattr(fd, TCSANOW, &tio), 0);
    // The raw start keeps the flags as found and sets 14400 through serial_speed::write, because
    // POSIX has no constant for that rate.
    QVERIFY(serial_speed::write(fd, 14400));
  }
  // A snapshot taken before any link touches the port; it is what the port must look like after
  // close.
  const LineSettings found = lineSettings(fd);
  {
    TWorkCom link(1, QString());
    QCOMPARE(int(link.LastError), 0);
    QCOMPARE(lineSettings(fd).speed, 57600u); // the link's own settings are in force
    // While the link is open, canonical input must be off.
    QVERIFY(!(lineSettings(fd).tio.c_lflag & ICANON));
    if (use == LinkUse::StateApplied) {
      LineState state = link.CurrentState();
      // Both values differ from either starting state, so restoring them is a real change.
      state.BaudRate = 256000;
      state.StopBits = 2;
      QVERIFY(link.ApplyState(state));
    } else if (use == LinkUse::Interrupted) {
      link.interrupt();
    }
  }
  compareSettings(lineSettings(fd), found);
  // A failing QCOMPARE inside compareSettings returns only from that helper, so this test checks
  // the failure itself before going on.
  if (QTest::currentTestFailed())
    return;
  // The next link finds the port as usual.
  TWorkCom again(1, QString());
  QCOMPARE(int(again.LastError), 0);
  // Only the last five commands are compared, because the first link already sent the same
  // sequence once.
  QCOMPARE(modem.commands().mid(modem.commands().size() - kInitCommands.size()), kInitCommands);
}

void TestGsmLink::logFileHoldsEveryExchange() {
  ModemSimulator modem;
  ports_->map(5, modem.devicePath());
  // The temporary QFile is destroyed at the end of the statement, which leaves an empty file
  // behind.
  QFile(logName()).open(QIODevice::WriteOnly); // the settings page creates it empty
  TWorkCom link(5, logName());
  QCOMPARE(int(link.LastError), 0);
  const QByteArray log = readFile(logName());
  QString expected;
  for (const QByteArray &command : kInitCommands)
    expected += QStringLiteral("<COM5>WRITE\r\n%1\r\n\r\n<COM5>READ\r\n\r\nOK\r\n\r\n")
                    .arg(QString::fromLatin1(command));
  QCOMPARE(withoutHeaders(log), expected);
  // Only the start of the first header is checked: the port, then the system locale's short date
  // and a space. The time that follows changes from run to run.
  const QString header = QStringLiteral("Port: COM5 ") +
                         QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) +
                         QLatin1Char(' ');
  QVERIFY2(log.startsWith(header.toLatin1()), log.left(40).constData());
}

void TestGsmLink::logWithoutName() {
  ModemSimulator modem;
  ports_->map(1, modem.devicePath());
  TWorkCom link(1, QString());
  // With an empty name, logging is off, and the Log call below creates no file in the folder.
  QVERIFY(!link.LogEnabled);
  link.Log(QStringLiteral("entry"));
  QVERIFY(QDir(dir_->path()).entryList(QDir::Files).isEmpty());
}

void TestGsmLink::unusableLogDoesNotStopTheLink() {
  ModemSimulator modem;
  ports_->map(1, modem.devicePath());
  // The name is set, so LogEnabled is true, but writes to it fail. The opening exchanges still run
  // and LastError stays 0.
  TWorkCom link(1, dir_->path()); // a folder cannot be opened as the log
  QVERIFY(link.LogEnabled);
  QCOMPARE(int(link.LastError), 0);
  QCOMPARE(modem.commands(), kInitCommands);
  // append reports failure when the log's folder does not exist.
  QVERIFY(!modem_log::append(dir_->filePath(QStringLiteral("missing/dir/modem.log")), 1, "x"));
}

void TestGsmLink::logAppends_data() {
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<QString>("after");
  // Each entry gets a header, its text and one more CR LF, so it ends with a blank line. A last
  // line left unfinished gets its own break first.
  QTest::newRow("empty file") << QByteArray() << "<COM7>READ\r\nOK\r\n\r\n";
  QTest::newRow("lines kept") << QByteArray("old\r\n") << "old\r\n<COM7>READ\r\nOK\r\n\r\n";
  QTest::newRow("unfinished last line gets its break")
      << QByteArray("old") << "old\r\n<COM7>READ\r\nOK\r\n\r\n";
}

void TestGsmLink::logAppends() {
  QFETCH(QByteArray, before);
  QFETCH(QString, after);
  QFile f(logName());
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(before);
  f.close();
  QVERIFY(modem_log::append(logName(), 7, "READ\r\nOK\r\n"));
  QCOMPARE(withoutHeaders(readFile(logName())), after);
}

void TestGsmLink::logEntriesOfTwoLinksDoNotInterleave() {
  // Two threads each append 300 entries to the same file. Every entry is twenty repetitions of a
  // word, so two writes mixed together would break a line.
  constexpr int kEntries = 300;
  auto writer = [this](int port) {
    for (int i = 0; i < kEntries; ++i)
      modem_log::append(logName(), port, cp1251::encode(QStringLiteral(u"запись %1 ").arg(i).repeated(20)));
  };
  std::thread a(writer, 1), b(writer, 2);
  a.join();
  b.join();
  const QStringList lines = cp1251::decode(readFile(logName())).split(QStringLiteral("\r\n"));
  // No entry holds CR LF, so each one is a single line: 600 lines plus the empty string after the
  // final break.
  QCOMPARE(lines.size(), 2 * kEntries + 1);
  QVERIFY(lines.last().isEmpty());
  // The pattern covers a whole line: one header followed by exactly twenty words. Any interleaving
  // fails it.
  const QRegularExpression rx(QStringLiteral(u"^Port: COM[12] .*?: (запись \\d+ ){20}$"));
  for (int i = 0; i < 2 * kEntries; ++i)
    QVERIFY2(rx.match(lines.at(i)).hasMatch(), qPrintable(lines.at(i)));
}

// An entry's header: the port, then the date and the time of day as the operator's region
// writes them, the time without its zone.
void TestGsmLink::logHeaderWritesTheLongTimeWithoutZone() {
  auto expected = [] {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    return QStringLiteral("Port: COM5 %1 %2: ")
        .arg(locale.toString(now.date(), QLocale::ShortFormat),
             locale.toString(now.time(), time_format::longTime(locale)));
  };
  // Building the expected text before and after the call brackets it, so a second that ticks over
  // during the call still matches one of them.
  const QString before = expected();
  const QString header = modem_log::header(5);
  const QString after = expected();
  QVERIFY2(header == before || header == after, qPrintable(header + u'|' + before));
}

namespace {
// Time limits that keep an exchange waiting a minute unless something ends it sooner.
void waitAMinute(TWorkCom &link) {
  CommTimeouts timeouts = link.CurrentTimeouts();
  // Reads and writes each get 60 s.
  timeouts.ReadTotalTimeoutConstant = 60000;
  // With the write multiplier zeroed, the megabyte command below does not lengthen the write
  // limit.
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = 60000;
  link.ApplyTimeouts(timeouts);
}

bool returnsWithin10s(std::future<QByteArray> &exchange) {
  // Waits at most 10 s, which is well under the minute-long limits, so a ready future shows that
  // the interrupt ended the exchange.
  return exchange.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}
} // namespace

void TestGsmLink::interruptWhileReading() {
  ModemSimulator modem(Behaviour::Silent);
  ports_->map(1, modem.devicePath());
  TWorkCom link(1, logName());
  // LastError is 26, as for any silent modem, but the port stays open.
  QCOMPARE(int(link.LastError), 26); // silent, but the port stays open
  waitAMinute(link);
  modem.clearRecord();
  QFile::remove(logName());
  // The exchange runs on its own thread and holds the link by reference. The future's destructor
  // waits for it, so the link outlives the call.
  auto exchange = std::async(std::launch::async, [&link] { return link.Exchange("AT+CSQ\r\n", "+CSQ"); });
  const bool reached = modem.waitForReceived(1);
  // interrupt() is called even if the wait above failed, so the exchange thread is always released
  // before a failed check ends the test.
  link.interrupt();
  QVERIFY(reached);
  QVERIFY2(returnsWithin10s(exchange), "the exchange did not return within 10 s of the interrupt");
  QVERIFY(exchange.get().isEmpty());
  QVERIFY(link.Interrupted());
  // An interrupt gives LastError 27 and an empty result.
  QCOMPARE(int(link.LastError), 27);
  // Every later exchange fails at once without writing, and is not logged again.
  QVERIFY(link.Exchange("AT\r\n", "OK").isEmpty());
  QCOMPARE(int(link.LastError), 27);
  QVERIFY(modem.catchUp());
  // Only "AT+CSQ" ever reached the modem, which proves the later "AT" was never written.
  QCOMPARE(modem.received(), QByteArray("AT+CSQ\r\n"));
  // The log holds the write, an error entry with ECANCELED's number and text, and then an empty
  // READ entry.
  QCOMPARE(withoutHeaders(readFile(logName())),
           QStringLiteral("<COM1>WRITE\r\nAT+CSQ\r\n\r\n<COM1>CodeError: %1(%2)\r\n<COM1>READ\r\n\r\n")
               .arg(ECANCELED)
               .arg(SerialError(ECANCELED).text()));
}

void TestGsmLink::interruptWhileWriting() {
  ModemSimulator modem;
  ports_->map(1, modem.devicePath());
  TWorkCom link(1, QString());
  QCOMPARE(int(link.LastError), 0);
  waitAMinute(link);
  modem.clearRecord();
  // A held modem takes no input, so the write fills the line and blocks.
  modem.setHeld(true);
  // Far more than the line holds: the write waits for the modem to take it.
  const QByteArray command = "AT+" + QByteArray(1 << 20, 'X') + "\r\n";
  auto exchange = std::async(std::launch::async, [&link, &command] { return link.Exchange(command, "OK"); });
  const bool writing = modem.waitForPending();
  link.interrupt();
  // Checked only after interrupt(), so a failed wait cannot leave the writing thread stuck.
  QVERIFY(writing);
  QVERIFY2(returnsWithin10s(exchange), "the exchange did not return within 10 s of the interrupt");
  QCOMPARE(int(link.LastError), 27);
  // Releasing the modem lets it read what the write managed to put on the line before the
  // interrupt.
  modem.setHeld(false);
  QVERIFY(modem.catchUp());
  const QByteArray received = modem.received();
  QVERIFY(!received.isEmpty());
  QVERIFY(received.size() < command.size());
  // The modem got a non-empty prefix of the command, shorter than the whole, and nothing after it.
  QVERIFY(command.startsWith(received)); // the write stopped and nothing followed it
}

// Provides main() with a QCoreApplication and no GUI. The included .moc file holds the meta-object
// code for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestGsmLink)
#include "test_gsm_link.moc"
