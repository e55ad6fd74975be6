/*
 * Queues on submit() and sends only the oldest queued message, synchronously, on each collect(),
 * so each call yields at most one outcome; abandon() empties the queue.
 */
#include "dispatch/OneAtATimeChannel.h"

void OneAtATimeChannel::submit(const TRecSMS &message, const RecipientInputs &inputs) {
  pending_.append({message, inputs});
}

QList<ChannelResult> OneAtATimeChannel::collect(std::chrono::milliseconds) {
  if (pending_.isEmpty())
    return {};
  const Handed handed = pending_.takeFirst();
  const SendOutcome outcome = send(handed.message, handed.inputs);
  if (cutShort(outcome)) {
    (outcome.reach == SendOutcome::Reach::NeverLeft ? cut_.notSent : cut_.unknown).append(handed.message.Id);
    return {};
  }
  return {{handed.message.Id, outcome}};
}

AbandonedMessages OneAtATimeChannel::abandon() {
  AbandonedMessages dropped = std::exchange(cut_, {});
  for (const Handed &handed : pending_)
    dropped.notSent.append(handed.message.Id);
  pending_.clear();
  return dropped;
}
