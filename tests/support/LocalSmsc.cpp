/*
 * Runs the Node SMSC script as a child process and reads back what it records. The constructor
 * checks the prerequisites, writes the scenario into a temporary folder, and starts the script on
 * port 0. It then learns the real port from the script's first "listening" line and opens the
 * record file. records() parses that file incrementally and keeps an unfinished last line for the
 * next call. The wait helpers wrap a condition in waitUntil, which runs a local event loop.
 * stop(), also run by the destructor, ends the child and leaves the record in place.
 */
#include "LocalSmsc.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString peerFolder() {
  const QString source = qEnvironmentVariable("BL_SOURCE_DIR", QStringLiteral(BL_SMSC_SOURCE_DIR_DEFAULT));
  return QDir(source).filePath(QStringLiteral("tests/support/smsc"));
}

QString peerScript() {
  return QDir(peerFolder()).filePath(QStringLiteral("smsc.js"));
}

// ctest's environment names the build folder's modules; a benchmark run by hand falls back to
// the folder this build was configured with, then to modules installed beside the script.
QString nodeModules() {
  QString folder = qEnvironmentVariable("BL_SMSC_NODE_MODULES");
  if (folder.isEmpty())
    folder = QStringLiteral(BL_SMSC_NODE_MODULES_DEFAULT);
  const QString besideScript = QDir(peerFolder()).filePath(QStringLiteral("node_modules"));
  // The folder beside the script is used only when the chosen folder lacks smpp/package.json and
  // that folder has it. If neither has it, the chosen folder is returned and missing() reports it.
  if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("smpp/package.json"))) &&
      QFileInfo::exists(QDir(besideScript).filePath(QStringLiteral("smpp/package.json"))))
    return besideScript;
  return folder;
}

QString nodeProgram() {
  QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
  return node.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("nodejs")) : node;
}

[[noreturn]] void fail(const QString &text) {
  qWarning("LocalSmsc: %s", qPrintable(text));
  throw std::runtime_error(text.toStdString());
}

} // namespace

QString LocalSmsc::tlsCertificate() {
  return QDir(peerFolder()).filePath(QStringLiteral("tls/cert.pem"));
}

QString LocalSmsc::missing() {
  // Node, the script and the modules are checked in that order, and only the first gap is
  // reported.
  if (nodeProgram().isEmpty())
    return QStringLiteral("Node.js is not installed (scripts/deps.sh installs the nodejs package)");
  if (!QFileInfo::exists(peerScript()))
    return QStringLiteral("the local SMSC's script %1 is missing").arg(peerScript());
  if (!QFileInfo::exists(QDir(nodeModules()).filePath(QStringLiteral("smpp/package.json"))))
    return QStringLiteral("the local SMSC's npm modules are missing in %1: run scripts/smsc-peer.sh with the "
                          "build folder (npm ci), as scripts/test.sh does")
        .arg(nodeModules());
  return {};
}

LocalSmsc::LocalSmsc(const QJsonObject &scenario) {
  if (const QString why = missing(); !why.isEmpty())
    fail(why);
  if (!folder_.isValid())
    fail(QStringLiteral("cannot create a temporary folder"));
  const QString scenarioPath = folder_.filePath(QStringLiteral("scenario.json"));
  QFile scenarioFile(scenarioPath);
  if (!scenarioFile.open(QIODevice::WriteOnly) ||
      scenarioFile.write(QJsonDocument(scenario).toJson(QJsonDocument::Compact)) < 0)
    fail(QStringLiteral("cannot write %1").arg(scenarioPath));
  scenarioFile.close();

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("NODE_PATH"), nodeModules());
  process_.setProcessEnvironment(environment);
  // The peer must not keep the test's files open after it: an embedded database held by it
  // stays locked for any other process.
  process_.setChildProcessModifier([] {
    // In the child, close_range marks every descriptor from 3 upward close-on-exec. If that call
    // fails, descriptors 3 to 4095 are marked one by one.
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
      for (int fd = 3; fd < 4096; ++fd)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  });
  // --watch-stdin: the peer ends with the test process even when this destructor never runs.
  process_.start(nodeProgram(), {peerScript(), QStringLiteral("--scenario"), scenarioPath,
                                 QStringLiteral("--record"), recordPath(), QStringLiteral("--port"),
                                 QStringLiteral("0"), QStringLiteral("--watch-stdin")});
  if (!process_.waitForStarted(30000))
    fail(QStringLiteral("node did not start: %1").arg(process_.errorString()));

  const QDeadlineTimer deadline(60000);
  // Waits until a whole line arrives, the child exits or 60 s pass. Each wait takes the time left,
  // never less than 1 ms.
  while (!process_.canReadLine() && process_.state() == QProcess::Running && !deadline.hasExpired())
    process_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
  const QByteArray line = process_.readLine().trimmed();
  bool ok = false;
  if (line.startsWith("listening "))
    port_ = line.mid(10).toUShort(&ok);
  if (!ok || port_ == 0) {
    const QString why = QStringLiteral("the local SMSC did not start listening (%1): %2")
                            .arg(QString::fromUtf8(line), errors());
    // The child is stopped before throwing because a constructor that throws never reaches the
    // destructor.
    stop();
    fail(why);
  }
  // The file stays open for the fixture's lifetime so each records() call goes on from where the
  // last one stopped.
  record_ = std::make_unique<QFile>(recordPath());
  if (!record_->open(QIODevice::ReadOnly))
    fail(QStringLiteral("cannot read %1").arg(recordPath()));
}

LocalSmsc::~LocalSmsc() {
  stop();
}

QString LocalSmsc::recordPath() const {
  return folder_.filePath(QStringLiteral("record.jsonl"));
}

bool LocalSmsc::isRunning() const {
  return process_.state() != QProcess::NotRunning;
}

QString LocalSmsc::errors() {
  // stderr accumulates across calls, so each call returns everything written so far.
  stderr_ += process_.readAllStandardError();
  return QString::fromUtf8(stderr_);
}

void LocalSmsc::stop() {
  if (process_.state() == QProcess::NotRunning)
    return;
  process_.terminate(); // SIGTERM: the peer writes its last summary and ends
  // A peer still running after 10 s is killed, then waited for up to another 10 s.
  if (!process_.waitForFinished(10000)) {
    process_.kill();
    process_.waitForFinished(10000);
  }
}

LocalSmsc::Records LocalSmsc::records() {
  if (!record_)
    return records_;
  // Example: reading "{a}\n{b" appends the object for {a} and keeps "{b" until its newline
  // arrives. A line that is not valid JSON appends an empty object.
  partialLine_ += record_->readAll();
  qsizetype start = 0;
  for (qsizetype end = partialLine_.indexOf('\n'); end >= 0; end = partialLine_.indexOf('\n', start)) {
    const QJsonDocument line = QJsonDocument::fromJson(partialLine_.mid(start, end - start));
    records_.append(line.object());
    start = end + 1;
  }
  partialLine_.remove(0, start);
  return records_;
}

LocalSmsc::Records LocalSmsc::received(const QString &command) {
  Records matching;
  for (const QJsonObject &line : records())
    if (line.value(QStringLiteral("command")).toString() == command)
      matching.append(line);
  return matching;
}

QJsonObject LocalSmsc::summary() const {
  QFile file(recordPath());
  if (!file.open(QIODevice::ReadOnly))
    return {};
  // The whole file is parsed as one document, so this gives an object only when the file holds a
  // single line, as in summary mode. Otherwise it returns an empty object.
  return QJsonDocument::fromJson(file.readAll().trimmed()).object();
}

bool LocalSmsc::waitUntil(const std::function<bool()> &condition, int timeoutMs) {
  // A condition that already holds needs no event loop.
  if (condition())
    return true;
  QEventLoop loop;
  // A write to the record file, the 50 ms backstop tick or the child's exit each trigger a look.
  // The deadline quits the loop without looking.
  QFileSystemWatcher watcher({recordPath()});
  QTimer deadline;
  deadline.setSingleShot(true);
  // A change the watcher folds into one it already reported is caught on the next look.
  QTimer backstop;
  bool met = false;
  const auto look = [&] {
    if (condition()) {
      met = true;
      loop.quit();
    } else if (process_.state() == QProcess::NotRunning) {
      loop.quit();
    }
  };
  QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop, look);
  QObject::connect(&backstop, &QTimer::timeout, &loop, look);
  QObject::connect(&process_, &QProcess::finished, &loop, look);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  deadline.start(timeoutMs);
  backstop.start(50);
  loop.exec();
  if (!met && process_.state() == QProcess::NotRunning)
    qWarning("LocalSmsc: the peer ended: %s", qPrintable(errors()));
  // The final check catches a change made after the last signal.
  return met || condition();
}

bool LocalSmsc::waitFor(const std::function<bool(const Records &)> &condition, int timeoutMs) {
  return waitUntil([&] { return condition(records()); }, timeoutMs);
}

bool LocalSmsc::waitForCount(const QString &command, int count, int timeoutMs) {
  return waitUntil([&] { return received(command).size() >= count; }, timeoutMs);
}

bool LocalSmsc::waitForSummary(const std::function<bool(const QJsonObject &)> &condition, int timeoutMs) {
  return waitUntil([&] { return condition(summary()); }, timeoutMs);
}
