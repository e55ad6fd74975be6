#pragma once
// What a failed transfer means, the same for every protocol; each client words it for its
// operator.
#include <QString>

namespace net {

struct TransferFailure {
  enum class Kind {
    Unreachable,    // the host was not found, or nobody accepted the connection
    ConnectTimeout, // the connect limit ran out before the connection was ready
    Idle,           // nothing moved for the idle limit; the watch ended the transfer
    TimedOut,       // a limit of libcurl's own ran out once the connection was ready
    Dropped,        // the connection broke, or the server sent nothing or less than it announced
    LoginDenied,    // the server refused the user name or password
    Other,
  };

  Kind kind = Kind::Other;
  // The connection was ready and the request may have left.
  bool connected = false;
  // libcurl's own words: its detailed message, or the description of its result code.
  QString detail;
};

} // namespace net
