#pragma once
// A channel that sends one message at a time on the run's thread: collect() sends the
// message handed over and returns its outcome when the link has said it.
#include "dispatch/DispatchChannel.h"

class OneAtATimeChannel : public DispatchChannel {
public:
  int capacity() const override { return 1; }
  void submit(const TRecSMS &message, const RecipientInputs &inputs) override;
  QList<ChannelResult> collect(std::chrono::milliseconds wait) override;
  int pending() const override { return int(pending_.size()); }
  AbandonedMessages abandon() override;

protected:
  // Sends one message and says what became of it.
  virtual SendOutcome send(const TRecSMS &message, const RecipientInputs &inputs) = 0;
  // True when the send that gave outcome was cut short by interrupt(): it is then left
  // unknown (or not sent, when it never left) instead of being recorded.
  virtual bool cutShort(const SendOutcome &outcome) const = 0;

private:
  struct Handed {
    TRecSMS message;
    RecipientInputs inputs;
  };
  QList<Handed> pending_;
  AbandonedMessages cut_;
};
