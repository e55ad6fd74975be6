#pragma once
// How the modem ended its answer to a command (3GPP TS 27.007 and 27.005 final result codes),
// or the prompt of AT+CMGS that asks for the PDU.
#include <QByteArray>

struct AtFinalResult {
  enum class Kind {
    None,     // not yet: the answer is still coming
    Ok,       // OK
    Error,    // ERROR
    CmsError, // +CMS ERROR: n (message service)
    CmeError, // +CME ERROR: n (equipment)
    Prompt,   // "> ": the modem waits for the PDU
  };
  Kind kind = Kind::None;
  int code = -1;   // the number of a +CMS or +CME ERROR; -1 when the modem gave words
  QByteArray line; // the line as the modem wrote it, without its line break

  bool isError() const { return kind == Kind::Error || kind == Kind::CmsError || kind == Kind::CmeError; }
};
