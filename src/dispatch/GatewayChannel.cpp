/*
 * Sends each message as its own HTTP request through a new GatewayProxy, all posted on one
 * HttpMulti and told apart by a tag equal to the message id. submit() prepares and posts the
 * request and keeps its proxy and prepared call in calls_ until collect() hands the reply back to
 * that proxy to read. A request that fails before it leaves waits in refused_ for the next
 * collect(). open() must run before submit(), since it builds the target and the HttpMulti.
 */
#include "dispatch/GatewayChannel.h"

#include "gateway/GatewayError.h"
#include "gateway/HttpMulti.h"

#include <exception>

namespace {

// What the gateway's answer to one SendSMS call, or its failure, means for the recipient.
template <class Send> SendOutcome outcomeOf(const QString &phone, Send &&call) {
  SendOutcome outcome;
  outcome.phone = phone;
  ArrayOfInt result;
  // The answer text belongs to this call alone.
  try {
    result = call();
  } catch (const GatewayUnreachable &e) {
    outcome.reach = SendOutcome::Reach::NeverLeft;
    outcome.answer = e.text();
  } catch (const GatewayNoAnswer &e) {
    outcome.reach = SendOutcome::Reach::NoAnswer;
    outcome.answer = e.text();
  } catch (const AppError &e) {
    result.clear();
    outcome.answer = e.text();
  } catch (const std::exception &e) {
    result.clear();
    outcome.answer = QString::fromLocal8Bit(e.what());
  }
  // An exception leaves result empty, so every failure lands here with error 1000 beside whatever
  // reach and answer the catch set; three items give the message id (item 0) and the part count
  // (item 2).
  if (result.size() == 3) {
    outcome.accepted = true;
    outcome.messageId = result.at(0);
    outcome.parts = result.at(2);
  } else {
    outcome.error = 1000;
  }
  return outcome;
}

} // namespace

GatewayChannel::GatewayChannel(std::optional<gateway::HttpTimeouts> timeouts) : timeouts_(timeouts) {}

GatewayChannel::~GatewayChannel() = default;

int GatewayChannel::open(int, const QString &) {
  target_ = gateway::GatewayTarget::fromSettings();
  multi_ = std::make_unique<gateway::HttpMulti>();
  return 0;
}

void GatewayChannel::submit(const TRecSMS &message, const RecipientInputs &inputs) {
  Call call{message.Id, message.Phone, nullptr, {}};
  const SendOutcome refused = outcomeOf(message.Phone, [&] {
    call.proxy = std::make_unique<GatewayProxy>(*target_);
    if (timeouts_)
      call.proxy->setTimeouts(*timeouts_);
    call.prepared = call.proxy->prepareSendSMS(inputs.login, inputs.password, message.Phone, message.Text);
    multi_->post(quint64(message.Id), call.prepared.url, *call.prepared.headers, call.prepared.body,
                 call.proxy->timeouts());
    // Three placeholder items make outcomeOf count a successful post as accepted; the real answer
    // is read in collect().
    return ArrayOfInt{0, 0, 0};
  });
  if (refused.accepted)
    calls_.emplace(quint64(message.Id), std::move(call));
  else
    refused_.append({message.Id, refused});
}

QList<ChannelResult> GatewayChannel::collect(std::chrono::milliseconds wait) {
  QList<ChannelResult> results = std::exchange(refused_, {});
  if (calls_.empty())
    return results;
  for (gateway::HttpResult &ended :
       multi_->collect(results.isEmpty() ? wait : std::chrono::milliseconds(0))) {
    const auto found = calls_.find(ended.tag);
    if (found == calls_.end())
      continue;
    // Moved out and erased before reading, so the proxy and prepared call live only for this read;
    // a tag not found in calls_ is passed over.
    const Call call = std::move(found->second);
    calls_.erase(found);
    results.append({call.id, outcomeOf(call.phone, [&] {
                      // A transport failure is rethrown inside outcomeOf, so the same catches
                      // classify it as a failed post.
                      if (ended.failure)
                        std::rethrow_exception(ended.failure);
                      return call.proxy->readSendSMS(ended.reply, call.prepared);
                    })});
  }
  return results;
}

void GatewayChannel::interrupt() {
  if (multi_)
    multi_->wake();
}

AbandonedMessages GatewayChannel::abandon() {
  AbandonedMessages dropped;
  // Refused messages never left, so they count as not sent; aborted requests may already have
  // reached the gateway, so their ids are unknown.
  for (const ChannelResult &refused : std::exchange(refused_, {}))
    dropped.notSent.append(refused.id);
  if (multi_)
    for (quint64 tag : multi_->abortAll())
      dropped.unknown.append(qint32(tag));
  calls_.clear();
  return dropped;
}

void GatewayChannel::close() {
  abandon();
  multi_.reset();
}
