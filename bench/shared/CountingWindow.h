#pragma once
// A stand-in for the dispatch page in the dispatch benchmarks: every call crosses to the
// window thread as the real page's do, the run's inputs are one group's and one template, and
// it counts the result lines shown.
#include "dispatch/DispatchWindow.h"
#include "gui/dispatch/WindowThreadCall.h"

#include <QObject>

class CountingWindow : public DispatchWindow {
public:
  CountingWindow(QObject &context, int group) : context_(context) {
    base.templateText = QStringLiteral("Уважаемый [NAM]! Ваш заказ готов. Ваш магазин");
    base.scope = {false, true, group};
  }
  RunInputs base; // the gateway unless a benchmark chooses another channel
  long lines = 0;

  void setBusy(bool) override {
    onWindowThread(context_, [] {});
  }
  void reopenContacts() override {
    onWindowThread(context_, [] {});
  }
  RunInputs runInputs() override {
    return onWindowThread(context_, [this] { return base; });
  }
  RecipientInputs recipientInputs() override {
    return onWindowThread(context_, [] {
      return RecipientInputs{QStringLiteral("login"), QStringLiteral("pw"), false};
    });
  }
  void RunStarted(int, const RunCounts &) override {
    onWindowThread(context_, [this] { lines = 0; });
  }
  void RecipientsDone(const QStringList &shown, const RunCounts &) override {
    onWindowThread(context_, [&] { lines += shown.size(); });
  }
  void RunFinished(const RunEnd &) override {
    onWindowThread(context_, [] {});
  }

private:
  QObject &context_;
};
