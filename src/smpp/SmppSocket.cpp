/*
 * Opens a non-blocking TCP connection to the SMSC and, when asked, runs a TLS client handshake
 * over it; both steps share one deadline, and a wake on the wake descriptor can end either.
 * waitFor is the poll loop they both use, so each step ends in the same ways: ready, a timeout
 * error or SmppInterrupted. After connect, the session polls fd() for the flags that events()
 * returns, then calls readAvailable and writeSome. The two want-flags carry over between those
 * calls: when OpenSSL needs the other direction, they change what events() asks for. hasBuffered
 * covers decrypted bytes that poll cannot see.
 */
#include "smpp/SmppSocket.h"

#include "smpp/SmppInterrupted.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

using namespace std::chrono;

namespace {

QString systemText(int error) {
  return QString::fromLocal8Bit(strerror(error));
}

QString sslText() {
  // ERR_get_error takes the oldest queued error, and the rest are cleared so they cannot turn up
  // in a later message.
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0)
    return QStringLiteral("TLS failure");
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return QString::fromLatin1(text);
}

// Waits until fd is ready for events or the deadline; a wake throws.
void waitFor(int fd, short events, int wakeFd, steady_clock::time_point deadline, const QString &what) {
  for (;;) {
    // The time left is worked out again on every pass, so EINTR retries cannot stretch the
    // deadline: with a 5000 ms deadline and 1200 ms gone, poll gets 3800.
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
    if (left.count() <= 0)
      throw SmppError(QStringLiteral("%1: no answer in time").arg(what));
    pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    // A negative wakeFd polls the socket alone.
    const int ready = ::poll(fds, wakeFd >= 0 ? 2 : 1, int(left.count()));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready < 0)
      throw SmppError(QStringLiteral("%1: %2").arg(what, systemText(errno)));
    // The wake is checked before the socket, so a stop wins even when both are ready.
    if (wakeFd >= 0 && (fds[1].revents & POLLIN))
      throw SmppInterrupted(QStringLiteral("%1: stopped").arg(what));
    // Any revents, POLLERR or POLLHUP included, returns; the caller learns the real outcome
    // afterwards (SO_ERROR, SSL_connect).
    if (fds[0].revents)
      return;
  }
}

UniqueFd connectTcp(const QString &host, int port, int wakeFd, steady_clock::time_point deadline) {
  const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  const int looked =
      getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found);
  if (looked != 0)
    throw SmppError(QStringLiteral("Cannot find the SMSC %1: %2")
                        .arg(where, QString::fromLocal8Bit(gai_strerror(looked))));
  std::unique_ptr<addrinfo, void (*)(addrinfo *)> addresses(found, freeaddrinfo);
  QString lastError;
  // Addresses are tried in resolver order, and only the last failure's text is kept for the final
  // error.
  for (const addrinfo *address = found; address; address = address->ai_next) {
    UniqueFd fd(::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                         address->ai_protocol));
    if (!fd) {
      lastError = systemText(errno);
      continue;
    }
    // A non-blocking connect normally gives EINPROGRESS; the result is read from SO_ERROR once the
    // socket turns writable.
    if (::connect(fd.get(), address->ai_addr, address->ai_addrlen) < 0) {
      if (errno != EINPROGRESS) {
        lastError = systemText(errno);
        continue;
      }
      // A timeout or wake here throws out of the loop, so it ends the whole attempt instead of
      // moving on to the next address.
      waitFor(fd.get(), POLLOUT, wakeFd, deadline, QStringLiteral("Connecting to the SMSC %1").arg(where));
      int error = 0;
      socklen_t size = sizeof error;
      if (getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size) < 0)
        error = errno;
      if (error != 0) {
        lastError = systemText(error);
        continue;
      }
    }
    // PDUs are small and wait for answers: no delay of small writes.
    const int one = 1;
    // The result is ignored: a failure here only costs latency.
    setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
  }
  throw SmppError(QStringLiteral("Cannot connect to the SMSC %1: %2").arg(where, lastError));
}

} // namespace

void SmppSocket::SslContextFree::operator()(ssl_ctx_st *context) const {
  SSL_CTX_free(context);
}
void SmppSocket::SslFree::operator()(ssl_st *ssl) const {
  SSL_free(ssl);
}

std::unique_ptr<SmppSocket> SmppSocket::connect(const QString &host, int port, const SmppTls &tls,
                                                milliseconds timeout, int wakeFd) {
  // One deadline covers both TCP and TLS: with a 10 s timeout and a 3 s connect, the handshake has
  // 7 s left.
  const auto deadline = steady_clock::now() + timeout;
  std::unique_ptr<SmppSocket> socket(new SmppSocket);
  socket->fd_ = connectTcp(host, port, wakeFd, deadline);
  if (!tls.on)
    return socket;

  const QString where = QStringLiteral("TLS with the SMSC %1:%2").arg(host).arg(port);
  // An empty queue makes sslText report only what these calls leave behind.
  ERR_clear_error();
  socket->context_.reset(SSL_CTX_new(TLS_client_method()));
  if (!socket->context_)
    throw SmppError(QStringLiteral("%1: %2").arg(where, sslText()));
  SSL_CTX_set_min_proto_version(socket->context_.get(), TLS1_2_VERSION);
  // With a null callback, OpenSSL's own chain check decides, and a failed check fails the
  // handshake.
  SSL_CTX_set_verify(socket->context_.get(), SSL_VERIFY_PEER, nullptr);
  // An empty caFile uses the default store; otherwise only that file's authorities are trusted.
  const bool trusted = tls.caFile.isEmpty()
                           ? SSL_CTX_set_default_verify_paths(socket->context_.get()) == 1
                           : SSL_CTX_load_verify_locations(
                                 socket->context_.get(), tls.caFile.toLocal8Bit().constData(), nullptr) == 1;
  if (!trusted)
    throw SmppError(QStringLiteral("%1: %2").arg(where, sslText()));
  socket->ssl_.reset(SSL_new(socket->context_.get()));
  if (!socket->ssl_)
    throw SmppError(QStringLiteral("%1: %2").arg(where, sslText()));
  SSL *ssl = socket->ssl_.get();
  const QByteArray name = host.toUtf8();
  SSL_set_fd(ssl, socket->fd_.get());
  // An address is checked against the certificate's addresses, a name against its names.
  if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), name.constData()) != 1) {
    ERR_clear_error();
    SSL_set_tlsext_host_name(ssl, name.constData());
    SSL_set1_host(ssl, name.constData());
  }
  // Each WANT_READ or WANT_WRITE waits for that direction under the same deadline, then
  // SSL_connect is called again.
  for (;;) {
    const int done = SSL_connect(ssl);
    if (done == 1)
      break;
    const int why = SSL_get_error(ssl, done);
    if (why == SSL_ERROR_WANT_READ)
      waitFor(socket->fd_.get(), POLLIN, wakeFd, deadline, where);
    else if (why == SSL_ERROR_WANT_WRITE)
      waitFor(socket->fd_.get(), POLLOUT, wakeFd, deadline, where);
    else {
      // The verify result is read first, so a rejected certificate gets its own message instead of
      // the generic queue text.
      const long verified = SSL_get_verify_result(ssl);
      if (verified != X509_V_OK)
        throw SmppError(QStringLiteral("%1: the certificate is not trusted (%2)")
                            .arg(where, QString::fromLatin1(X509_verify_cert_error_string(verified))));
      throw SmppError(QStringLiteral("%1: %2").arg(where, sslText()));
    }
  }
  return socket;
}

// The destructor body runs before the members are destroyed, so close_notify goes out while fd_ is
// still open.
SmppSocket::~SmppSocket() {
  if (ssl_)
    SSL_shutdown(ssl_.get()); // a courtesy: the answer is not awaited
}

// With output waiting but writeWantsRead_ set, only POLLIN is asked for; readWantsWrite_ adds
// POLLOUT even with nothing to write.
short SmppSocket::events(bool haveOutput) const {
  short events = POLLIN;
  if ((haveOutput && !writeWantsRead_) || readWantsWrite_)
    events |= POLLOUT;
  return events;
}

// These bytes are already off the socket, so poll will not report them; the caller must read
// before it polls again.
bool SmppSocket::hasBuffered() const {
  return ssl_ && SSL_pending(ssl_.get()) > 0;
}

bool SmppSocket::readAvailable(QByteArray &into) {
  char buffer[16384];
  // The loop drains until the socket would block, so one call takes everything that is ready now.
  for (;;) {
    if (!ssl_) {
      const ssize_t got = ::recv(fd_.get(), buffer, sizeof buffer, 0);
      if (got > 0) {
        into.append(buffer, got);
        continue;
      }
      // recv returning 0 means the peer closed; bytes already appended stay in into.
      if (got == 0)
        return false;
      if (errno == EINTR)
        continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK)
        return true;
      throw SmppError(QStringLiteral("The connection to the SMSC broke: %1").arg(systemText(errno)));
    }
    ERR_clear_error();
    // Both flags are reset for each attempt, so they reflect only the latest SSL_read outcome.
    readWantsWrite_ = false;
    writeWantsRead_ = false;
    const int got = SSL_read(ssl_.get(), buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, got);
      continue;
    }
    switch (SSL_get_error(ssl_.get(), got)) {
    case SSL_ERROR_WANT_READ:
      return true;
    case SSL_ERROR_WANT_WRITE:
      // The read needs the socket writable first, so events() now adds POLLOUT.
      readWantsWrite_ = true;
      return true;
    // The peer sent close_notify.
    case SSL_ERROR_ZERO_RETURN:
      return false;
    case SSL_ERROR_SYSCALL:
      // A syscall error with errno 0 is an end of stream without close_notify, treated as a close.
      if (errno == 0)
        return false;
      throw SmppError(QStringLiteral("The connection to the SMSC broke: %1").arg(systemText(errno)));
    default:
      throw SmppError(QStringLiteral("The connection to the SMSC broke: %1").arg(sslText()));
    }
  }
}

void SmppSocket::writeSome(QByteArray &out) {
  while (!out.isEmpty()) {
    if (!ssl_) {
      // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of SIGPIPE.
      const ssize_t sent = ::send(fd_.get(), out.constData(), size_t(out.size()), MSG_NOSIGNAL);
      if (sent > 0) {
        // Only the sent prefix is removed; the rest waits for the next call.
        out.remove(0, sent);
        continue;
      }
      if (sent < 0 && errno == EINTR)
        continue;
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return;
      throw SmppError(QStringLiteral("The connection to the SMSC broke: %1").arg(systemText(errno)));
    }
    ERR_clear_error();
    // Only writeWantsRead_ is reset here; readWantsWrite_ stays as readAvailable left it.
    writeWantsRead_ = false;
    const int sent = SSL_write(ssl_.get(), out.constData(), int(out.size()));
    if (sent > 0) {
      out.remove(0, sent);
      continue;
    }
    switch (SSL_get_error(ssl_.get(), sent)) {
    case SSL_ERROR_WANT_WRITE:
      return;
    case SSL_ERROR_WANT_READ:
      // The write needs incoming data first, so events() drops POLLOUT until a read has run.
      writeWantsRead_ = true;
      return;
    default:
      throw SmppError(QStringLiteral("The connection to the SMSC broke: %1").arg(sslText()));
    }
  }
}
