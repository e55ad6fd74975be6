#pragma once
// The gateway channel: every message through a new proxy's SendSMS request, at the endpoint
// the gateway settings name (read once, when the channel opens), many requests in the air at
// once on one thread. Three result items mean accepted.
#include "dispatch/DispatchChannel.h"
#include "gateway/HttpExchange.h"
#include "gateway/Sms.h"

#include <memory>
#include <optional>
#include <unordered_map>

namespace gateway {
class HttpMulti;
}

class GatewayChannel : public DispatchChannel {
public:
  // timeouts: limits of each call instead of the client's defaults.
  explicit GatewayChannel(std::optional<gateway::HttpTimeouts> timeouts = std::nullopt);
  ~GatewayChannel() override;

  Kind kind() const override { return Kind::Gateway; }
  int open(int portNumber, const QString &logFile) override;
  int capacity() const override { return 256; }
  void submit(const TRecSMS &message, const RecipientInputs &inputs) override;
  QList<ChannelResult> collect(std::chrono::milliseconds wait) override;
  int pending() const override { return int(calls_.size() + refused_.size()); }
  void interrupt() override;
  AbandonedMessages abandon() override;
  void close() override;

private:
  struct Call {
    qint32 id;
    QString phone;
    std::unique_ptr<GatewayProxy> proxy;
    PreparedCall prepared;
  };

  std::optional<gateway::HttpTimeouts> timeouts_;
  std::optional<gateway::GatewayTarget> target_; // from open() on
  std::unique_ptr<gateway::HttpMulti> multi_;    // from open() to close()
  std::unordered_map<quint64, Call> calls_;      // by tag: the recipient's key
  QList<ChannelResult> refused_;                 // refused before they could leave
};
