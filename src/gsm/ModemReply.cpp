/*
 * Wraps AtLineReader for one command and judges its final result against the expected text. The
 * static checks scan a raw reply on their own, splitting at CR or LF and upper-casing each trimmed
 * line.
 */
#include "gsm/ModemReply.h"

namespace {

QList<QByteArray> linesOf(QByteArrayView reply) {
  QList<QByteArray> lines;
  for (const QByteArray &piece : reply.toByteArray().replace('\r', '\n').split('\n'))
    lines.append(piece.trimmed().toUpper());
  return lines;
}

} // namespace

// Expecting ">" tells the line reader that the command ends at the prompt.
ModemReply::ModemReply(QByteArrayView command, QByteArray expected)
    : expected_(expected.toUpper()), lines_(command, expected_ == ">") {}

bool ModemReply::add(QByteArrayView received) {
  return lines_.add(received);
}

bool ModemReply::finalAnswer() const {
  const AtFinalResult &result = lines_.final();
  if (result.kind == AtFinalResult::Kind::Prompt || result.isError())
    return true;
  // When ">" is awaited, an OK without a prompt is not a final answer.
  if (result.kind != AtFinalResult::Kind::Ok || expected_ == ">")
    return false;
  // With "+CSQ" expected, OK is final only if the answer also holds "+CSQ".
  return expected_ == "OK" || lines_.answer().toUpper().contains(expected_);
}

bool ModemReply::hasPrompt(QByteArrayView reply) {
  for (const QByteArray &line : linesOf(reply))
    if (line.startsWith('>'))
      return true;
  return false;
}

bool ModemReply::isAccepted(QByteArrayView reply) {
  for (const QByteArray &line : linesOf(reply))
    if (line.startsWith("+CMGS:"))
      return true;
  return false;
}
