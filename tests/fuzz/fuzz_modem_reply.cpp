// The modem's replies as the link reads them, without a port: the first byte chooses the
// command's expected text ("OK" or the prompt ">"), the rest arrives in reads of at most 255
// bytes, each read's length taken from one byte of the input. The reply is complete exactly
// when a line so far is a final result code (or, awaiting the prompt, starts with ">"),
// unsolicited lines and the PDU line after +CMT, +CDS or +CBM aside; it stays complete, keeps
// every byte in arrival order, and its answer is those bytes less the lines set aside.
#include "FuzzCheck.h"

#include "gsm/AtLineReader.h"
#include "gsm/ModemReply.h"

#include <algorithm>

namespace {

bool completeByTheRules(const QByteArray &text, bool prompt) {
  const QList<QByteArray> lines = QByteArray(text).replace('\r', '\n').split('\n');
  bool pduLine = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QByteArray line = lines.at(i).trimmed().toUpper();
    if (prompt && line.startsWith('>'))
      return true;
    if (i + 1 == lines.size() || line.isEmpty()) // the last piece has no line break yet
      continue;
    if (std::exchange(pduLine, false))
      continue;
    if (AtLineReader::isUnsolicited(line, "")) {
      pduLine = line.startsWith("+CMT:") || line.startsWith("+CDS:") || line.startsWith("+CBM:");
      continue;
    }
    if (line == "OK" || line == "ERROR" || line == "COMMAND NOT SUPPORT" || line == "TOO MANY PARAMETERS" ||
        line.startsWith("+CMS ERROR:") || line.startsWith("+CME ERROR:"))
      return true;
  }
  return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  const bool prompt = data[0] & 1;
  ModemReply reply("AT", prompt ? QByteArray(">") : QByteArray("OK"));
  QByteArray sent;
  bool wasComplete = false;
  size_t at = 1;
  while (at < size) {
    const size_t announced = data[at++];
    const size_t length = std::min(announced, size - at);
    const QByteArray got = fuzz::bytes(data + at, length);
    at += length;
    const bool complete = reply.add(got);
    sent += got;
    FUZZ_CHECK(reply.text() == sent, QString());
    FUZZ_CHECK(complete == reply.complete(), QString());
    FUZZ_CHECK(!wasComplete || complete, QStringLiteral("a complete reply became incomplete"));
    FUZZ_CHECK(complete == (wasComplete || completeByTheRules(sent, prompt)),
               QString::fromLatin1(sent.toPercentEncoding()));
    wasComplete = complete;
  }
  qsizetype setAside = 0;
  for (const QByteArray &line : reply.unsolicited())
    setAside += line.size();
  FUZZ_CHECK(reply.answer().size() + setAside == sent.size(), QString());
  return 0;
}
