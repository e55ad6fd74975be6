#pragma once
// Reads the modem's answer to one command line by line, in whatever pieces it arrives, until a
// final result code or (for AT+CMGS) the prompt. Unsolicited result codes (RING, +CMTI, +CDS,
// +CREG and the like, with the PDU line that follows +CMT, +CDS and +CBM) may come at any
// moment, inside an answer too: they are set aside with the blank lines before them and are
// never taken for the answer.
#include "gsm/AtFinalResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class AtLineReader {
public:
  // command: the line sent (its name, such as "+CREG" of "AT+CREG?", is its own answer and
  // not unsolicited); awaitsPrompt: a line starting with ">" ends the answer.
  AtLineReader(QByteArrayView command, bool awaitsPrompt);

  // Takes the bytes of one read; true once the answer is complete.
  bool add(QByteArrayView bytes);

  bool complete() const { return final_.kind != AtFinalResult::Kind::None; }
  // Some of the answer itself has come (blank lines, unsolicited lines and the echo of the
  // command do not count).
  bool begun() const;
  const AtFinalResult & final() const { return final_; }
  // The answer's bytes in arrival order, without the lines set aside.
  QByteArray answer() const;
  // Every byte received, set-aside lines included.
  const QByteArray &received() const { return received_; }
  // The unsolicited results set aside, each with its line breaks (and its PDU line).
  const QList<QByteArray> &unsolicited() const { return unsolicited_; }

  // True when a line (without its break) is an unsolicited result code of any command but
  // the one named (such as "+CREG", or empty).
  static bool isUnsolicited(QByteArrayView line, QByteArrayView commandName);
  // The final result a line stands for (Kind::None when it is not one).
  static AtFinalResult finalResult(QByteArrayView line);

private:
  void takeByte(char c);
  void endLine(char terminator);

  QByteArray name_;
  QByteArray echo_; // the command as an echo of it would read
  bool awaitsPrompt_;
  AtFinalResult final_;
  QByteArray received_;
  QByteArray answer_;
  QByteArray blanks_;  // blank lines not yet given to the answer or to an unsolicited result
  QByteArray partial_; // the line being received
  QList<QByteArray> unsolicited_;
  bool begun_ = false;
  bool pduLineFollows_ = false; // the next line belongs to the unsolicited result before it
  // The last line ended with CR and went to the answer (false) or was set aside (true): a
  // LF right after it belongs with it.
  enum class AfterCr { No, Answer, SetAside } afterCr_ = AfterCr::No;
};
