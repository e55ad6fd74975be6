#pragma once
// What a run needs of the main window: the state it reads and the three steps that show the
// run. The run calls these on its own thread; the window's side carries each call over to
// the window thread and waits for it, so the run never touches a widget itself.
#include "compose/LanguageSet.h"
#include "compose/RecipientQuery.h"
#include "gsm/LongTextMode.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Sub-page indexes of the sending page: the current one chooses the channel of a run.
namespace dispatch_channel {
constexpr int Gateway = 0;
constexpr int Modem = 1;
constexpr int Smpp = 2;
} // namespace dispatch_channel

// Read once at the start of a run.
struct RunInputs {
  QString templateText;
  bool translit = false; // the box asks for transliteration
  // The language set in force at the start: the run's messages and checks take their
  // placeholders, transliteration table and texts from it alone, so a language applied
  // during the run changes none of them. A run taken up again uses its table when it was
  // transliterated, whatever the box says now.
  SharedLanguage language = std::make_shared<const LanguageSet>();
  RecipientScope scope;
  QString filter; // the condition in force, empty when none
  int channel = dispatch_channel::Gateway;
  int portNumber = 0; // 0: automatic search; n: COMn; -1: no entry of the port list selected
  // Further modems the run spreads its recipients over (COMn each); none: one modem.
  QList<int> morePorts;
  // Every modem's port, the chosen one first: one port is a list of one.
  QList<int> modemPorts() const {
    QList<int> ports{portNumber};
    for (const int port : morePorts)
      if (!ports.contains(port))
        ports.append(port);
    return ports;
  }
};

// Read anew before each batch of recipients leaves.
struct RecipientInputs {
  QString login;
  QString password;
  bool flash = false;
  LongTextMode longTexts = LongTextMode::Numbered; // how the modem sends a long text
  bool statusReports = false; // the modem asks the network for status reports (GSMREPORTS)
};

// The live summary of a run: its recipients accepted and refused so far (a run taken up
// again counts those of its earlier sessions too), those whose message is in the air, and
// those still to be tried.
struct RunCounts {
  int accepted = 0;
  int refused = 0;
  int waiting = 0;
  int inFlight = 0;
  int optedOut = 0; // left out: their number is on the opt-out list
};

// What the end of a run shows.
struct RunEnd {
  int portError = 0; // the modem link's code when it was not ready, else 0
  bool stopRequested = false;
  // Why the run ended early because the gateway or the modem stopped answering; empty
  // otherwise. Its recipients not yet tried are left for continuing.
  QString channelLost;
};

class DispatchWindow {
public:
  virtual ~DispatchWindow() = default;

  virtual void setBusy(bool on) = 0;
  // Closes and reopens the contact list, so that it shows the rows as they are now.
  virtual void reopenContacts() = 0;
  virtual RunInputs runInputs() = 0;
  virtual RecipientInputs recipientInputs() = 0;

  virtual void RunStarted(int messageCount, const RunCounts &counts) = 0;
  // The lines of the recipients whose outcomes a commit has just made durable, in the order
  // the outcomes came (perhaps none: the counts changed). A line may hold CR LF: it then
  // shows as two lines.
  virtual void RecipientsDone(const QStringList &resultLines, const RunCounts &counts) = 0;
  virtual void RunFinished(const RunEnd &end) = 0;
  // The run waits for the sending window to open at until (quiet hours); the wait ends at
  // once on a stop.
  virtual void WaitingForWindow(const QDateTime & /*until*/) {}
};
