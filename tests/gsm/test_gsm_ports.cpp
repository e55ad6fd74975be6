// The port list and the modem search behind the GSM sub-page.
#include "GsmTestSetup.h"
#include "ModemSimulator.h"
#include "gsm/PortChoice.h"
#include "gsm/PortList.h"
#include "gsm/TWorkCom.h"

#include <QtTest>
#include <memory>

using Behaviour = ModemSimulator::Behaviour;

namespace {
// The first item of every PortChoice built here: rebuild takes it as the label of entry 0, and
// selecting index 0 turns on the automatic search, as the selection rows show.
const QString kAuto = QStringLiteral(u"Автоматически");
// Passed to search as the failure message; the ModemSearchError text starts with it, followed by a
// line break and an error code line.
const QString kNotFound = QStringLiteral(u"Модем не найден");
} // namespace

// Each test maps simulated modems or absent device paths to COM numbers in a fresh private map,
// then checks GetListPorts, PortChoice and readPortList against that map.
class TestGsmPorts : public QObject {
  Q_OBJECT
private slots:
  void init();
  void listHoldsPresentPortsOnly();
  void heldPortIsNotListed();
  void selection_data();
  void selection();
  void searchSelectsFoundPort();
  void searchFindsUnlistedPort();
  void searchWithoutModemReportsCode();
  void machinePortsWithoutMap();
  void furtherModems_data();
  void furtherModems();

private:
  // Replaced in init before every test, so no mapping from one test is seen by the next.
  std::unique_ptr<PrivatePortMap> ports_;
};

void TestGsmPorts::init() {
  ports_ = std::make_unique<PrivatePortMap>();
}

// Port 5 names a path that does not exist and is left out; port 7's modem is silent yet listed,
// and the empty command record shows the listing sends nothing to a modem.
void TestGsmPorts::listHoldsPresentPortsOnly() {
  ModemSimulator modem, other(Behaviour::Silent);
  ports_->map(3, modem.devicePath());
  ports_->map(5, QStringLiteral("/dev/no-such-modem"));
  ports_->map(7, other.devicePath());
  QCOMPARE(GetListPorts(), (QList<int>{3, 7}));
  PortChoice choice;
  choice.rebuild(kAuto);
  QCOMPARE(choice.items(), (QStringList{kAuto, "COM3", "COM7"}));
  QCOMPARE(choice.current(), 0);
  QVERIFY(modem.commands().isEmpty()); // no modem is talked to
}

// Port 3 is held open by a link, so the listing shows only 7; the Exchange afterwards still gets
// the modem's full OK answer, so probing left the open port alone.
void TestGsmPorts::heldPortIsNotListed() {
  ModemSimulator modem, other;
  ports_->map(3, modem.devicePath());
  ports_->map(7, other.devicePath());
  TWorkCom link(3, QString());
  // 0 means the link opened its port.
  QCOMPARE(int(link.LastError), 0);
  QCOMPARE(GetListPorts(), QList<int>{7});
  // Probing does not disturb the link.
  QCOMPARE(link.Exchange("AT\r\n", "OK"), QByteArray("\r\nOK\r\n"));
}

// Index 0 is the automatic entry and 1, 2 the listed ports in ascending order; only index 0
// enables the search, and index -1 gives port -1 with the search off.
void TestGsmPorts::selection_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<bool>("searchEnabled");
  QTest::addColumn<int>("portNumber");
  QTest::newRow("automatic search") << 0 << true << 0;
  QTest::newRow("COM3") << 1 << false << 3;
  QTest::newRow("COM7") << 2 << false << 7;
  QTest::newRow("no selection") << -1 << false << -1;
}

void TestGsmPorts::selection() {
  QFETCH(int, index);
  QFETCH(bool, searchEnabled);
  QFETCH(int, portNumber);
  ModemSimulator a(Behaviour::Silent), b(Behaviour::Silent);
  ports_->map(3, a.devicePath());
  ports_->map(7, b.devicePath());
  PortChoice choice;
  choice.rebuild(kAuto);
  // select takes the table's index; portNumber then comes from the chosen COM item, e.g. index 2
  // gives 7.
  choice.select(index);
  QCOMPARE(choice.searchEnabled(), searchEnabled);
  QCOMPARE(choice.portNumber(), portNumber);
  choice.rebuild(kAuto); // rebuilding goes back to the automatic search
  QCOMPARE(choice.current(), 0);
}

// Port 1 stays silent and port 2 answers, so the search returns 2 and moves the selection onto the
// existing COM2 item.
void TestGsmPorts::searchSelectsFoundPort() {
  ModemSimulator silent(Behaviour::Silent), modem;
  ports_->map(1, silent.devicePath());
  ports_->map(2, modem.devicePath());
  PortChoice choice;
  choice.rebuild(kAuto);
  QCOMPARE(choice.search(QString(), kNotFound), 2);
  QCOMPARE(choice.items().at(choice.current()), QStringLiteral("COM2"));
  QCOMPARE(choice.portNumber(), 2);
  // The search released the port.
  QCOMPARE(GetListPorts(), (QList<int>{1, 2}));
}

// The choice was built before any modem existed, so it has no COM4 item: the search still returns
// 4 but can select nothing, leaving kNoSelection and port -1.
void TestGsmPorts::searchFindsUnlistedPort() {
  PortChoice choice;
  choice.rebuild(kAuto); // built while no port was present
  ModemSimulator modem;
  ports_->map(4, modem.devicePath());
  QCOMPARE(choice.search(QString(), kNotFound), 4);
  QCOMPARE(choice.current(), PortChoice::kNoSelection);
  QCOMPARE(choice.portNumber(), -1);
}

// The only mapped path is absent, so the search throws; the error text is kNotFound, a CR LF and
// "Error code: 2", and the selection stays on the automatic entry.
void TestGsmPorts::searchWithoutModemReportsCode() {
  ports_->map(1, QStringLiteral("/dev/no-such-modem"));
  PortChoice choice;
  choice.rebuild(kAuto);
  try {
    choice.search(QString(), kNotFound);
    QFAIL("the search found a modem where there is none");
  } catch (const ModemSearchError &e) {
    QCOMPARE(e.text(), kNotFound + QStringLiteral("\r\nError code: 2"));
  }
  QCOMPARE(choice.current(), 0);
}

// With the private map cleared, devicePaths reports the machine's own devices: at most 30, each
// under /dev/tty and present on disk.
void TestGsmPorts::machinePortsWithoutMap() {
  ports_->clear();
  const QStringList paths = port_map::devicePaths();
  QVERIFY(paths.size() <= 30);
  for (const QString &path : paths)
    QVERIFY2(path.startsWith(QLatin1String("/dev/tty")) && QFile::exists(path), qPrintable(path));
}

// An empty bad column means readPortList must return the ports column; otherwise it must throw
// PortListError naming that item. Separators are commas, semicolons, blanks and tabs, a trailing
// one allowed; the COM prefix ignores case; a port named twice is kept once, in written order; 1
// to 255 is the accepted range.
void TestGsmPorts::furtherModems_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QList<int>>("ports"); // empty with bad set: refused
  QTest::addColumn<QString>("bad");      // the item the refusal names
  QTest::newRow("empty") << QString() << QList<int>{} << QString();
  QTest::newRow("blanks only") << QStringLiteral("  ") << QList<int>{} << QString();
  QTest::newRow("names, comma") << QStringLiteral("COM5, COM7") << QList<int>{5, 7} << QString();
  QTest::newRow("numbers, any separator, written order")
      << QStringLiteral("12;3 \t7,") << QList<int>{12, 3, 7} << QString();
  QTest::newRow("lower case, twice named once") << QStringLiteral("com2 COM2 2") << QList<int>{2} << QString();
  QTest::newRow("highest") << QStringLiteral("COM255") << QList<int>{255} << QString();
  // COM5 alone would be accepted, but the 0 makes the whole text refused: no partial list is
  // returned.
  QTest::newRow("zero is no port") << QStringLiteral("COM5 0") << QList<int>{} << QStringLiteral("0");
  QTest::newRow("beyond 255") << QStringLiteral("256") << QList<int>{} << QStringLiteral("256");
  QTest::newRow("a device path") << QStringLiteral("/dev/ttyUSB0") << QList<int>{} << QStringLiteral("/dev/ttyUSB0");
  QTest::newRow("a name without number") << QStringLiteral("COM") << QList<int>{} << QStringLiteral("COM");
}

void TestGsmPorts::furtherModems() {
  QFETCH(QString, text);
  QFETCH(QList<int>, ports);
  QFETCH(QString, bad);
  // Rows without a bad item only check the returned list, in order.
  if (bad.isEmpty()) {
    QCOMPARE(readPortList(text), ports);
    return;
  }
  try {
    readPortList(text);
    QFAIL("an item that is not a port was taken");
  } catch (const PortListError &e) {
    // The refusal shows the offending item between double quotes, e.g. "256", so a search for the
    // quoted item finds it.
    QVERIFY2(e.text().contains(QLatin1Char('"') + bad + QLatin1Char('"')), qPrintable(e.text()));
  }
}

QTEST_GUILESS_MAIN(TestGsmPorts)
#include "test_gsm_ports.moc"
