/*
 * Splits the modem's bytes into lines ended by CR or LF and sorts each finished line. Blank lines
 * wait in blanks_ and go with the next real line. Unsolicited codes, and the PDU line after +CMT,
 * +CDS or +CBM, are set aside. Every other line joins the answer, where the first final result
 * code ends it; when a prompt is awaited, a ">" ends it as well. An LF right after a CR is added
 * to the same place as that CR's line. Matching is done on trimmed, upper-cased copies.
 */
#include "gsm/AtLineReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace {

// Unsolicited result codes of 3GPP TS 27.007 and 27.005 and the common ones of modem makers
// (lines starting with "^" are all unsolicited).
constexpr std::array<QByteArrayView, 26> kUnsolicitedNames = {
    "+CRING", "+CLIP",  "+CCWA",   "+CMTI",   "+CMT",  "+CBM",  "+CBMI",    "+CDS",  "+CDSI",
    "+CREG",  "+CGREG", "+CEREG",  "+C5GREG", "+CUSD", "+CIEV", "+CSSI",    "+CSSU", "+CGEV",
    "+CTZV",  "+CTZE",  "+CUSATP", "+STIN",   "+CPIN", "+CFUN", "+PBREADY", "+QIND",
};
// Matched against the whole trimmed line, not against a name before a colon.
constexpr std::array<QByteArrayView, 4> kUnsolicitedLines = {"RING", "NO CARRIER", "CALL READY", "SMS READY"};
// Followed by the PDU (or text) of the message or report in a line of its own.
constexpr std::array<QByteArrayView, 3> kWithPduLine = {"+CMT", "+CDS", "+CBM"};

// The text before the first colon, trimmed and upper-cased: "+cmti: \"SM\",3" gives "+CMTI".
QByteArray nameOf(QByteArrayView line) {
  const qsizetype colon = line.indexOf(':');
  return line.first(colon < 0 ? line.size() : colon).trimmed().toByteArray().toUpper();
}

// "AT+CREG?" gives "+CREG", "AT+CMGS=16" gives "+CMGS", "ATE0" nothing.
QByteArray commandName(QByteArrayView command) {
  // A line not starting with "AT" is taken as the PDU sent after the prompt, which the modem
  // answers with "+CMGS: n".
  QByteArray upper = command.trimmed().toByteArray().toUpper();
  if (!upper.startsWith("AT+") && !upper.startsWith("AT^"))
    return upper.startsWith("AT") ? QByteArray() : QByteArray("+CMGS"); // the PDU's answer is +CMGS
  // Keeps the "+" or "^" and the letters, digits and underscores after it, so "AT+CMGS=16" gives
  // "+CMGS".
  upper.remove(0, 2);
  qsizetype end = 1;
  while (end < upper.size() && (std::isalnum(uchar(upper.at(end))) || upper.at(end) == '_'))
    ++end;
  return upper.left(end);
}

// The prefix alone decides: "+CME ERROR: SIM NOT INSERTED" returns true with code -1.
bool hasErrorCode(QByteArrayView upper, QByteArrayView prefix, AtFinalResult &result) {
  if (!upper.startsWith(prefix))
    return false;
  bool ok = false;
  const int code = upper.sliced(prefix.size()).trimmed().toInt(&ok);
  result.code = ok ? code : -1;
  return true;
}

} // namespace

AtLineReader::AtLineReader(QByteArrayView command, bool awaitsPrompt)
    : name_(commandName(command)), echo_(command.trimmed().toByteArray().toUpper()),
      awaitsPrompt_(awaitsPrompt) {}

bool AtLineReader::isUnsolicited(QByteArrayView line, QByteArrayView commandName) {
  const QByteArray upper = line.trimmed().toByteArray().toUpper();
  if (upper.startsWith('+') || upper.startsWith('^')) {
    const QByteArray name = nameOf(upper);
    // The command's own name is its answer even when listed: "+CREG: 0,1" after AT+CREG? stays in
    // the answer.
    if (name == commandName.toByteArray().toUpper())
      return false;
    if (upper.startsWith('^'))
      return true;
    for (QByteArrayView known : kUnsolicitedNames)
      if (name == known)
        return true;
    // A "+" line that is not in the list counts as part of the answer.
    return false;
  }
  for (QByteArrayView known : kUnsolicitedLines)
    if (upper == known)
      return true;
  return false;
}

AtFinalResult AtLineReader::finalResult(QByteArrayView line) {
  AtFinalResult result;
  const QByteArray upper = line.trimmed().toByteArray().toUpper();
  if (upper == "OK")
    result.kind = AtFinalResult::Kind::Ok;
  else if (upper == "ERROR" || upper == "COMMAND NOT SUPPORT" || upper == "TOO MANY PARAMETERS")
    result.kind = AtFinalResult::Kind::Error; // the last two: some makers' words for ERROR
  else if (hasErrorCode(upper, "+CMS ERROR:", result))
    result.kind = AtFinalResult::Kind::CmsError;
  else if (hasErrorCode(upper, "+CME ERROR:", result))
    result.kind = AtFinalResult::Kind::CmeError;
  // Kept as the modem wrote it, not trimmed or upper-cased.
  if (result.kind != AtFinalResult::Kind::None)
    result.line = line.toByteArray();
  return result;
}

bool AtLineReader::add(QByteArrayView bytes) {
  // Every byte is recorded before sorting, so received() also holds the lines set aside.
  received_ += bytes;
  for (char c : bytes)
    takeByte(c);
  return complete();
}

bool AtLineReader::begun() const {
  const QByteArray partial = partial_.trimmed().toUpper();
  // A partial line that could still become the echo does not count: "AT+C" while "AT+CREG?" is
  // echoed does not, "+CREG: 0" does.
  return begun_ || (!partial.isEmpty() && !echo_.startsWith(partial));
}

QByteArray AtLineReader::answer() const {
  return answer_ + blanks_ + partial_;
}

void AtLineReader::takeByte(char c) {
  if (c == '\r' || c == '\n') {
    endLine(c);
    return;
  }
  afterCr_ = AfterCr::No;
  partial_ += c;
  // The prompt comes without a line break, so it is checked on each byte. !complete() keeps a
  // final result that has already arrived.
  if (awaitsPrompt_ && !complete() && partial_.trimmed().startsWith('>')) {
    final_.kind = AtFinalResult::Kind::Prompt;
    final_.line = partial_;
  }
}

void AtLineReader::endLine(char terminator) {
  // The LF goes where the CR's line went: onto the last set-aside entry or onto the answer.
  if (terminator == '\n' && afterCr_ != AfterCr::No) { // the LF of a CR LF
    (afterCr_ == AfterCr::SetAside ? unsolicited_.last() : answer_) += terminator;
    afterCr_ = AfterCr::No;
    return;
  }
  const QByteArray line = std::exchange(partial_, {});
  const QByteArray raw = line + terminator;
  AfterCr went = AfterCr::Answer;
  if (line.trimmed().isEmpty()) {
    // went stays No, so an LF after a blank CR is stored as another blank rather than joined.
    blanks_ += raw; // a LF after it is one more blank
    went = AfterCr::No;
  } else if (pduLineFollows_) {
    pduLineFollows_ = false;
    unsolicited_.last() += std::exchange(blanks_, {}) + raw;
    went = AfterCr::SetAside;
  } else if (isUnsolicited(line, name_)) {
    unsolicited_.append(std::exchange(blanks_, {}) + raw);
    const QByteArray name = nameOf(line);
    pduLineFollows_ =
        std::find(kWithPduLine.begin(), kWithPduLine.end(), QByteArrayView(name)) != kWithPduLine.end();
    went = AfterCr::SetAside;
  } else {
    answer_ += std::exchange(blanks_, {}) + raw;
    // A line equal to the echo does not begin the answer.
    begun_ = begun_ || line.trimmed().toUpper() != echo_;
    // Only the first final result counts; later lines are still added to the answer.
    if (!complete())
      final_ = finalResult(line);
  }
  afterCr_ = terminator == '\r' ? went : AfterCr::No;
}
