#pragma once
// The refresh pass of the SMPP channel: the receipts the SMSC holds for the account (those
// that came while no session of the program was bound) are collected by binding it, and
// matched to the parts the journal records as accepted by their message ids, whatever the
// run or the program that sent them. A recipient whose parts are all delivered gets SEND 3
// (while its contact row still says sent, and the item is still the contact's last message)
// and the delivered state in the journal; one that was undeliverable, expired or rejected
// gets the undelivered state, each with the receipt's words.
//
// The SMSC does not say when it has pushed everything it holds: the pass ends when every
// part awaited has its receipt, after a quiet time with none, or when it is stopped.
#include "dispatch/DeliveryRefresh.h"
#include "dispatch/DispatchChannel.h"
#include "smpp/SmppSettings.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class Attachment;

class SmppReceiptRefresh {
public:
  using Channels = std::function<std::unique_ptr<DispatchChannel>(const SmppSettings &)>;

  // channels: makes the session for the account of the options row.
  SmppReceiptRefresh(Attachment &connection, Channels channels)
      : connection_(connection), channels_(std::move(channels)) {}

  // The pass stops at the next wait once stop is true (the program is closing).
  void setStopFlag(const std::atomic<bool> *stop) { stop_ = stop; }
  // Called just before the account is bound (a receipt watch that holds it ends).
  void setBeforeBind(std::function<void()> beforeBind) { beforeBind_ = std::move(beforeBind); }
  // How long the pass waits for a receipt after the bind or the last receipt.
  void setQuietTime(std::chrono::milliseconds quiet) { quiet_ = quiet; }

  // asked counts the recipients awaiting receipts, marked those delivered; a bind that fails
  // counts every one of them as a failed call. Nothing is bound when none awaits receipts, or
  // when the account asks for none (SMPPREPORTS).
  // A database error ends the pass, keeping what was committed.
  DeliveryRefresh::Outcome run();

private:
  Attachment &connection_;
  Channels channels_;
  const std::atomic<bool> *stop_ = nullptr;
  std::function<void()> beforeBind_;
  std::chrono::milliseconds quiet_{5000};
};
