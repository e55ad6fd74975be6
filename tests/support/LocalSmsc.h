#pragma once
// A real SMPP peer for the tests: the Node SMSC of tests/support/smsc on 127.0.0.1, started with
// a scenario (its keys are listed in tests/support/smsc/README.md) and stopped at the end. It
// writes every PDU it receives as a JSON line to a record file, which this fixture reads back.
//
// The peer's npm modules come from `scripts/smsc-peer.sh BUILD_FOLDER` (scripts/test.sh runs it);
// ctest passes their folder in BL_SMSC_NODE_MODULES.
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QFile;

class LocalSmsc {
public:
  using Records = QList<QJsonObject>;

  // Writes the scenario, starts the peer on a free port and waits for it to listen. Throws
  // std::runtime_error (also printed as a warning, so the test's log names it) when Node, the
  // peer's modules or the peer itself fail.
  explicit LocalSmsc(const QJsonObject &scenario = {});
  ~LocalSmsc();
  LocalSmsc(const LocalSmsc &) = delete;
  LocalSmsc &operator=(const LocalSmsc &) = delete;

  QString host() const { return QStringLiteral("127.0.0.1"); }
  quint16 port() const { return port_; }
  QString recordPath() const;

  // Every line the peer has recorded so far, in order (PDUs and connection events).
  Records records();
  // The recorded PDUs of one command ("submit_sm", "bind_transceiver", "deliver_sm_resp"...).
  Records received(const QString &command);
  // Summary mode's line of counts (the scenario's "summary": true).
  QJsonObject summary() const;

  // Runs the event loop until condition(records()) holds, looking again whenever the record file
  // grows; false when timeoutMs passes or the peer ends first.
  bool waitFor(const std::function<bool(const Records &)> &condition, int timeoutMs = 10000);
  // Until at least count PDUs of the command are recorded.
  bool waitForCount(const QString &command, int count, int timeoutMs = 10000);
  // Summary mode: until condition(summary()) holds.
  bool waitForSummary(const std::function<bool(const QJsonObject &)> &condition, int timeoutMs = 10000);

  // Ends the peer and waits for it; the record stays readable. Called by the destructor.
  void stop();
  bool isRunning() const;
  // What the peer wrote to stderr so far (its failures).
  QString errors();

  // The certificate of the peer's own key pair (the scenario's "tls": true), self-signed for
  // 127.0.0.1: what a TLS client is told to trust.
  static QString tlsCertificate();

  // Empty when Node and the peer's modules are in place, else what is missing.
  static QString missing();

private:
  bool waitUntil(const std::function<bool()> &condition, int timeoutMs);

  QTemporaryDir folder_;
  QProcess process_;
  quint16 port_ = 0;
  std::unique_ptr<QFile> record_;
  QByteArray partialLine_;
  QByteArray stderr_;
  Records records_;
};
