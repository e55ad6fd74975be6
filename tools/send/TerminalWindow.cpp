/*
 * Keeps the counts the run reported last and draws progress from them. RunStarted records the
 * total and asks the question before drawing. RecipientsDone refreshes the counts. RunFinished
 * keeps the end and closes the bar with a newline, but only if a bar was drawn. Off a terminal,
 * progress is one line per whole thousand done.
 */
#include "TerminalWindow.h"

#include "common/Error.h"

#include <algorithm>

TerminalWindow::TerminalWindow(RunInputs inputs, RecipientInputs account, std::FILE *out, bool terminal)
    : inputs_(std::move(inputs)), account_(std::move(account)), out_(out), terminal_(terminal) {}

void TerminalWindow::RunStarted(int messageCount, const RunCounts &counts) {
  messageCount_ = messageCount;
  counts_ = counts;
  // A "no" throws before anything is drawn. main reports it as "nothing was sent" with status 0.
  if (question_ && !question_(messageCount))
    throw SilentAbort();
  show(false);
}

void TerminalWindow::RecipientsDone(const QStringList &, const RunCounts &counts) {
  counts_ = counts;
  show(false);
}

void TerminalWindow::RunFinished(const RunEnd &end) {
  end_ = end;
  // barShown_ is set only on a terminal, so a plain output gets no closing call.
  if (barShown_)
    show(true);
}

int TerminalWindow::done() const {
  // For example, 2500 messages with 400 waiting and 100 in flight gives 2000. The floor keeps
  // early counts from going negative.
  return std::max(0, messageCount_ - counts_.waiting - counts_.inFlight);
}

void TerminalWindow::show(bool final) {
  const int done = this->done();
  if (!terminal_) {
    // Whole thousands only, each once.
    const int thousands = done / plainLineEvery * plainLineEvery;
    if (thousands > lastPlainLine_) {
      lastPlainLine_ = thousands;
      print(QStringLiteral("%1 of %2 recipients done: %3 accepted, %4 refused\n")
                .arg(thousands)
                .arg(messageCount_)
                .arg(counts_.accepted)
                .arg(counts_.refused));
    }
    return;
  }
  // Redrawn a few times a second at most: a terminal far away must not hold the run back.
  const auto now = std::chrono::steady_clock::now();
  // The first draw, the final draw and the draw at completion always go through, so the bar never
  // stops short of the total.
  if (!final && barShown_ && now - lastDrawn_ < std::chrono::milliseconds(100) && done < messageCount_)
    return;
  lastDrawn_ = now;
  barShown_ = true;
  constexpr int width = 30;
  // 750 of 1000 fills 22 of 30. qint64 keeps done * 30 from overflowing. With zero messages the
  // bar is full.
  const int filled = messageCount_ > 0 ? int(qint64(done) * width / messageCount_) : width;
  const QString bar = QString(filled, u'#') + QString(width - filled, u'.');
  // The leading \r brings the cursor back to the start of the line, so each draw overwrites the
  // previous one.
  print(QStringLiteral("\r[%1] %2/%3  accepted %4  refused %5%6")
            .arg(bar)
            .arg(done)
            .arg(messageCount_)
            .arg(counts_.accepted)
            .arg(counts_.refused)
            .arg(final ? QStringLiteral("\n") : QString()));
}

void TerminalWindow::print(const QString &text) {
  std::fputs(text.toLocal8Bit().constData(), out_);
  std::fflush(out_);
}
