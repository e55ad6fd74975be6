#pragma once
// What each case of a run against the local gateway starts from: the executable folder
// pointing at a fresh local gateway, an empty database, and a window that sends "Hi [NAM]"
// as shop/secret. A test class holds these beside its QObject base, makes them in init()
// and drops them in cleanup(), the run first.
#include "DispatchFixture.h"
#include "LocalGateway.h"

#include "dispatch/DispatchRun.h"
#include "support/AppFolder.h"

#include <memory>

namespace dispatch_test {

struct GatewayRunCase {
  std::unique_ptr<AppFolder> folder_;
  std::unique_ptr<LocalGateway> gateway_;
  std::unique_ptr<DispatchDatabase> data_;
  std::unique_ptr<RecordingWindow> window_;
  std::unique_ptr<DispatchRun> run_;

  void makeParts() {
    folder_ = std::make_unique<AppFolder>();
    gateway_ = std::make_unique<LocalGateway>();
    pointAt(*folder_, gateway_->url());
    data_ = std::make_unique<DispatchDatabase>();
    window_ = std::make_unique<RecordingWindow>();
    window_->inputs = runInputs(data_->db, QStringLiteral("Hi [NAM]"));
    window_->recipient = {QStringLiteral("shop"), QStringLiteral("secret"), false};
  }

  void dropParts() {
    run_.reset();
    window_.reset();
    data_.reset();
    gateway_.reset();
    folder_.reset();
  }
};

} // namespace dispatch_test
