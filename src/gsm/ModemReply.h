#pragma once
// The modem's reply to one command, gathered read by read and line by line (AtLineReader).
// It is complete with a final result code, or with the prompt when the command waits for one.
// It is a final answer when the prompt came as awaited, an error report came, or "OK" came
// and the reply holds the expected text too. Texts compare without regard to case; the
// expected texts in use are upper case ("OK", ">", or an information text such as "+CSQ").
#include "gsm/AtLineReader.h"

#include <QByteArray>
#include <QByteArrayView>

class ModemReply {
public:
  ModemReply(QByteArrayView command, QByteArray expected);

  // Appends what one read gave, in arrival order; true when the reply is now complete.
  bool add(QByteArrayView received);

  bool complete() const { return lines_.complete(); }
  // Some of the reply itself has come: it is worth waiting for the rest.
  bool begun() const { return lines_.begun(); }
  // Complete, and an answer the command accepts as final (see above).
  bool finalAnswer() const;
  const AtFinalResult & final() const { return lines_.final(); }
  // Every byte received for this command, unsolicited lines included (for the log).
  const QByteArray &text() const { return lines_.received(); }
  // The reply without the unsolicited lines.
  QByteArray answer() const { return lines_.answer(); }
  const QList<QByteArray> &unsolicited() const { return lines_.unsolicited(); }

  // The modem's prompt for the PDU (a line starting with ">") is in the reply.
  static bool hasPrompt(QByteArrayView reply);
  // The network took the PDU: the reply holds the message reference line "+CMGS: n".
  static bool isAccepted(QByteArrayView reply);

private:
  QByteArray expected_;
  AtLineReader lines_;
};
