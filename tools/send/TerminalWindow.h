#pragma once
// The run's window on a terminal: it hands the run what the command line chose and shows the
// run on standard error, a progress bar on a terminal and otherwise one plain line per 1,000
// recipients. The run calls it on its own thread; nothing else touches it meanwhile.
#include "dispatch/DispatchWindow.h"

#include <QString>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

class TerminalWindow : public DispatchWindow {
public:
  // Asked with the number of recipients before anything is sent; false ends the run there,
  // with nothing changed (SilentAbort).
  using Question = std::function<bool(int recipients)>;

  TerminalWindow(RunInputs inputs, RecipientInputs account, std::FILE *out, bool terminal);

  void setQuestion(Question question) { question_ = std::move(question); }

  // What the run showed last.
  int messageCount() const { return messageCount_; }
  const RunCounts &counts() const { return counts_; }
  const std::optional<RunEnd> &end() const { return end_; }

  void setBusy(bool) override {}
  void reopenContacts() override {}
  RunInputs runInputs() override { return inputs_; }
  RecipientInputs recipientInputs() override { return account_; }
  void RunStarted(int messageCount, const RunCounts &counts) override;
  void RecipientsDone(const QStringList &resultLines, const RunCounts &counts) override;
  void RunFinished(const RunEnd &end) override;

  static constexpr int plainLineEvery = 1000;

private:
  int done() const;
  void show(bool final);
  void print(const QString &text);

  RunInputs inputs_;
  RecipientInputs account_;
  std::FILE *out_;
  bool terminal_;
  Question question_;
  int messageCount_ = 0;
  RunCounts counts_;
  std::optional<RunEnd> end_;
  int lastPlainLine_ = 0; // recipients done at the last plain line
  std::chrono::steady_clock::time_point lastDrawn_{};
  bool barShown_ = false;
};
