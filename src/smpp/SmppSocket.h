#pragma once
// The TCP connection to the SMSC, TLS on top when asked: non-blocking, so the session polls it
// together with its wake-up descriptor. Certificates are checked against the system's store
// and the host name unless a test names its own authority.
#include "smpp/UniqueFd.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

struct ssl_ctx_st;
struct ssl_st;

struct SmppTls {
  bool on = false;
  QString caFile; // empty: the system's store
};

class SmppSocket {
public:
  // Connects (and shakes hands) within timeout. Throws SmppError with the system's or
  // OpenSSL's text; a wake on wakeFd ends the attempt with SmppInterrupted.
  static std::unique_ptr<SmppSocket> connect(const QString &host, int port, const SmppTls &tls,
                                             std::chrono::milliseconds timeout, int wakeFd);
  ~SmppSocket();
  SmppSocket(const SmppSocket &) = delete;
  SmppSocket &operator=(const SmppSocket &) = delete;

  int fd() const { return fd_.get(); }
  // The poll() events the connection waits for, given whether there is something to write.
  short events(bool haveOutput) const;
  // Appends what can be read now; false when the SMSC closed the connection. Throws
  // SmppError on a broken connection.
  bool readAvailable(QByteArray &into);
  // Writes what can go now and removes it from out. Throws SmppError on a broken connection.
  void writeSome(QByteArray &out);
  // Bytes TLS already holds decrypted: readable without waiting for the socket.
  bool hasBuffered() const;

private:
  struct SslContextFree {
    void operator()(ssl_ctx_st *context) const;
  };
  struct SslFree {
    void operator()(ssl_st *ssl) const;
  };

  SmppSocket() = default;

  UniqueFd fd_;
  std::unique_ptr<ssl_ctx_st, SslContextFree> context_;
  std::unique_ptr<ssl_st, SslFree> ssl_;
  bool writeWantsRead_ = false;
  bool readWantsWrite_ = false;
};
