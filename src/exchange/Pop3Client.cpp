#include "exchange/Pop3Client.h"

#include "exchange/MailError.h"
#include "net/CurlHandle.h"
#include "net/NetError.h"

#include <QList>

#include <cmath>
#include <memory>

namespace mail {

namespace {

QString seconds(std::chrono::milliseconds span) {
  return QString::number(double(span.count()) / 1000.0);
}

QByteArray withoutLineEnd(const char *data, size_t length) {
  while (length > 0 && (data[length - 1] == '\n' || data[length - 1] == '\r'))
    --length;
  return QByteArray(data, qsizetype(length));
}

// libcurl's own failures reach the caller as mail failures, with its text.
template <typename Step> void asMailError(Step step) {
  try {
    step();
  } catch (const NetError &e) {
    throw MailError(e.text());
  }
}

struct MultiCleanup {
  void operator()(CURLM *multi) const { curl_multi_cleanup(multi); }
};

} // namespace

// One easy handle with what its callbacks fill, driven through a transfer set of its own so
// that a stop can end any wait at once. The connection stays open in the set between
// transfers, so the login is done once; cleaning the set up sends QUIT.
struct Pop3Client::Session {
  std::unique_ptr<CURLM, MultiCleanup> multi{curl_multi_init()}; // declared first: goes last
  // The idle limit counts from the start: a server that accepts and never greets is caught.
  net::CurlHandle curl{"pop3", net::CurlHandle::IdleFrom::Start};
  std::stop_token stop;
  QList<QByteArray> lines; // server lines of the current transfer, line ends removed
  QByteArray body;

  // Throws NetError.
  Session(const net::Timeouts &timeouts, std::stop_token stopToken) : stop(std::move(stopToken)) {
    if (!multi)
      throw NetError(QStringLiteral("The network library could not create a transfer set"));
    curl.set(CURLOPT_HEADERFUNCTION, onLine);
    curl.set(CURLOPT_HEADERDATA, this);
    curl.set(CURLOPT_WRITEFUNCTION, onBody);
    curl.set(CURLOPT_WRITEDATA, this);
    curl.setTimeouts(timeouts);
    // libcurl's wait for each answer line (QUIT's too, when the session closes), in whole seconds.
    curl.set(CURLOPT_SERVER_RESPONSE_TIMEOUT, long(std::max(1.0, std::ceil(timeouts.idle.count() / 1000.0))));
  }
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  // The server's answer lines are no transfer data to libcurl: the watch is told of them here.
  static size_t onLine(char *data, size_t size, size_t count, void *target) {
    auto *s = static_cast<Session *>(target);
    s->lines.append(withoutLineEnd(data, size * count));
    s->curl.moved();
    return size * count;
  }
  static size_t onBody(char *data, size_t size, size_t count, void *target) {
    auto *s = static_cast<Session *>(target);
    s->body.append(data, qsizetype(size * count));
    s->curl.moved();
    return size * count;
  }

  CURLcode perform() {
    lines.clear();
    body.clear();
    curl.begin();
    CURLMcode added = curl_multi_add_handle(multi.get(), curl.get());
    if (added != CURLM_OK)
      return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    {
      const std::stop_callback wake(stop, [this] { curl_multi_wakeup(multi.get()); });
      for (bool done = false; !done;) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
          result = CURLE_FAILED_INIT;
          break;
        }
        int left = 0;
        while (CURLMsg *message = curl_multi_info_read(multi.get(), &left))
          if (message->msg == CURLMSG_DONE) {
            result = message->data.result;
            done = true;
          }
        if (done)
          break;
        if (stop.stop_requested()) {
          // Taken out of the set unfinished, the connection is closed without a word.
          result = CURLE_ABORTED_BY_CALLBACK;
          break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
      }
    }
    curl_multi_remove_handle(multi.get(), curl.get());
    return result;
  }

  bool tcpConnected() const {
    curl_off_t connectTime = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_CONNECT_TIME_T, &connectTime);
    return connectTime > 0;
  }

  QByteArray lastRefusal() const {
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
      if (lines[i].startsWith("-ERR"))
        return lines[i];
    return {};
  }
};

namespace {

using Kind = net::TransferFailure::Kind;

// The idle watch, the connect limit or libcurl's own wait for an answer line (which counts in
// whole seconds and may end first) ran out.
bool isTimeOut(const net::TransferFailure &failure) {
  return failure.kind == Kind::Idle || failure.kind == Kind::ConnectTimeout || failure.kind == Kind::TimedOut;
}

QString where(const Pop3Address &address) {
  return address.host.contains(u':') ? QStringLiteral("[%1]:%2").arg(address.host).arg(address.port)
                                     : QStringLiteral("%1:%2").arg(address.host).arg(address.port);
}

} // namespace

Pop3Client::Pop3Client(const net::Timeouts &timeouts, std::stop_token stop)
    : timeouts_(timeouts), stop_(std::move(stop)) {}

Pop3Client::~Pop3Client() {
  close();
}

Pop3Client::Opened Pop3Client::open(const Pop3Address &address, const QString &user,
                                    const QString &password) {
  close();
  address_ = address;
  const QByteArray url = address.url();
  const QByteArray userBytes = user.toUtf8();
  const QByteArray passwordBytes = password.toUtf8();
  asMailError([&] {
    session_ = std::make_unique<Session>(timeouts_, stop_);
    net::CurlHandle &curl = session_->curl;
    curl.set(CURLOPT_URL, url.constData());
    curl.set(CURLOPT_USERNAME, userBytes.constData());
    curl.set(CURLOPT_PASSWORD, passwordBytes.constData());
    // STAT goes with the login: libcurl logs in as part of its first command.
    curl.set(CURLOPT_CUSTOMREQUEST, "STAT");
    curl.set(CURLOPT_NOBODY, 1L);
  });
  Session &s = *session_;

  const CURLcode rc = s.perform();
  if (rc != CURLE_OK && stop_.stop_requested()) {
    session_.reset();
    throw MailError(QStringLiteral("The session with the mail server %1 was stopped.").arg(where(address)));
  }
  if (rc != CURLE_OK) {
    const net::TransferFailure failure = s.curl.failure(rc);
    const bool timedOut = isTimeOut(failure);
    const bool greetedBadly = !s.lines.isEmpty() && !s.lines.first().startsWith("+OK");
    const bool hungUp = s.lines.isEmpty() && !timedOut && s.tcpConnected();
    if (greetedBadly || hungUp) {
      session_.reset();
      return Opened::NotReady;
    }
    QString text;
    if (timedOut)
      text = s.lines.isEmpty()
                 ? QStringLiteral("The mail server %1 did not answer within %2 s.")
                       .arg(where(address),
                            seconds(failure.kind == Kind::Idle ? timeouts_.idle : timeouts_.connect))
                 : QStringLiteral("The mail server %1 stopped answering during the login; the connection "
                                  "was abandoned.")
                       .arg(where(address));
    else if (failure.kind == Kind::LoginDenied)
      text = QStringLiteral("The mail server %1 refused the login of \"%2\": %3")
                 .arg(where(address), user, QString::fromUtf8(s.lastRefusal()));
    else if (!s.lastRefusal().isEmpty())
      text = QStringLiteral("The mail server %1 refused STAT: %2")
                 .arg(where(address), QString::fromUtf8(s.lastRefusal()));
    else
      text = QStringLiteral("%1 - mail server %2").arg(failure.detail, where(address));
    session_.reset();
    throw MailError(text);
  }

  // "+OK count size"
  const QByteArray answer = s.lines.isEmpty() ? QByteArray() : s.lines.last();
  const QList<QByteArray> words = answer.simplified().split(' ');
  bool ok = false;
  const int count = words.size() >= 2 && words[0] == "+OK" ? words[1].toInt(&ok) : 0;
  if (!ok || count < 0) {
    session_.reset();
    throw MailError(
        QStringLiteral("The mail server %1 answered STAT with \"%2\", which holds no message count.")
            .arg(where(address), QString::fromUtf8(answer)));
  }
  count_ = count;
  open_ = true;
  return Opened::Open;
}

QByteArray Pop3Client::retrieve(int number) {
  if (!open_)
    throw MailError(QStringLiteral("The mailbox is not open."));
  Session &s = *session_;
  const QByteArray url = address_.url(QByteArray::number(number));
  asMailError([&] {
    s.curl.set(CURLOPT_URL, url.constData());
    s.curl.set(CURLOPT_CUSTOMREQUEST, static_cast<const char *>(nullptr));
    s.curl.set(CURLOPT_NOBODY, 0L);
  });
  const CURLcode rc = s.perform();
  if (rc == CURLE_OK)
    return std::move(s.body);
  if (stop_.stop_requested())
    throw MailError(QStringLiteral("The session with the mail server %1 was stopped.").arg(where(address_)));

  const net::TransferFailure failure = s.curl.failure(rc);
  QString text;
  if (isTimeOut(failure))
    text = QStringLiteral("The mail server %1 sent nothing for %2 s while sending message %3; the import "
                          "was abandoned.")
               .arg(where(address_), seconds(timeouts_.idle))
               .arg(number);
  else if (!s.lastRefusal().isEmpty())
    text = QStringLiteral("The mail server %1 refused RETR %2: %3")
               .arg(where(address_))
               .arg(number)
               .arg(QString::fromUtf8(s.lastRefusal()));
  else
    text = QStringLiteral("%1 - mail server %2, message %3").arg(failure.detail, where(address_)).arg(number);
  throw MailError(text);
}

void Pop3Client::close() noexcept {
  session_.reset(); // libcurl says QUIT as it lets the connection go
  open_ = false;
  count_ = 0;
}

} // namespace mail
