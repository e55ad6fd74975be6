#pragma once
// A POP3 session on libcurl: connect, read the greeting, log in with the user name and
// password, STAT, RETR for each message, QUIT when closed. Messages are never deleted.
// libcurl asks CAPA first and logs in with USER and PASS, or with AUTH PLAIN when the server
// offers it (plain text either way); it undoes the dot-stuffing of retrieved messages.
//
// Every wait is bounded by the time-outs: a server that never answers ends in MailError. The
// connect limit covers the greeting and the login; the idle limit counts from the start of
// each command, so it also ends a wait for a greeting that never comes. A raised stop token
// ends the wait in progress at once, also during the login: the connection is dropped without
// QUIT and the call throws MailError; the caller knows why.
#include "exchange/Pop3Address.h"
#include "net/Timeouts.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <stop_token>

namespace mail {

class Pop3Client {
public:
  enum class Opened {
    Open,    // logged in; messageCount() holds the STAT count
    NotReady // the server was reached but did not greet with +OK (or hung up first)
  };

  explicit Pop3Client(const net::Timeouts &timeouts = {}, std::stop_token stop = {});
  ~Pop3Client(); // closes
  Pop3Client(const Pop3Client &) = delete;
  Pop3Client &operator=(const Pop3Client &) = delete;

  // Connects, logs in and asks STAT. Throws MailError with the mail layer's text when the host
  // is not found, the connection is refused, a time-out runs out, the login or STAT is refused.
  Opened open(const Pop3Address &address, const QString &user, const QString &password);
  bool isOpen() const { return open_; }
  // The first number of the STAT answer.
  int messageCount() const { return count_; }
  // RETR number (from 1): the whole message, header and body, as the server keeps it. Throws
  // MailError when the server refuses or the connection fails.
  QByteArray retrieve(int number);
  // Ends the session with QUIT and closes the connection; nothing when not open. Never throws.
  void close() noexcept;

private:
  struct Session;
  net::Timeouts timeouts_;
  std::stop_token stop_;
  std::unique_ptr<Session> session_;
  Pop3Address address_;
  bool open_ = false;
  int count_ = 0;
};

} // namespace mail
