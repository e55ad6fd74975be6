// A gateway dispatch in a process of its own, for the tests that kill it in the middle:
//   dispatch_child DATABASE EXECUTABLE_FOLDER GROUP                       a new run
//   dispatch_child DATABASE EXECUTABLE_FOLDER GROUP continue RUN CHOICE   continue RUN
// CHOICE is what becomes of its unknown recipients: again, sent or leave. The run's template
// is "[NAM]". It prints "RUN" and the run's key once it is recorded, "LINE " and each result
// line as soon as the run shows it, then "END".
#include "common/AppPaths.h"
#include "compose/FieldPlaceholders.h"
#include "data/Attachment.h"
#include "dispatch/DispatchRun.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

class PrintingWindow : public DispatchWindow {
public:
  RunInputs inputs;
  const DispatchRun *run = nullptr;
  void setBusy(bool) override {}
  void reopenContacts() override {}
  RunInputs runInputs() override { return inputs; }
  RecipientInputs recipientInputs() override {
    if (!printedRun) {
      print(QStringLiteral("RUN %1").arg(run->lastRun()));
      printedRun = true;
    }
    return {QStringLiteral("demo"), QStringLiteral("demo"), false};
  }
  void RunStarted(int count, const RunCounts &) override { print(QStringLiteral("STARTED %1").arg(count)); }
  void RecipientsDone(const QStringList &lines, const RunCounts &) override {
    for (const QString &line : lines)
      print(QStringLiteral("LINE ") + line);
  }
  void RunFinished(const RunEnd &) override {}

  static void print(const QString &text) {
    std::fputs(text.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
  }

private:
  bool printedRun = false;
};

std::optional<RunRequest> requestOf(const QStringList &args) {
  if (args.size() == 3)
    return RunRequest{};
  if (args.size() != 6 || args[3] != QLatin1String("continue"))
    return std::nullopt;
  const QStringList choices{"again", "sent", "leave"};
  if (!choices.contains(args[5]))
    return std::nullopt;
  const journal::UnknownChoice choice[] = {journal::UnknownChoice::SendAgain,
                                           journal::UnknownChoice::CountSent, journal::UnknownChoice::Leave};
  return RunRequest{RunRequest::Kind::Continue, args[4].toInt(), choice[choices.indexOf(args[5])]};
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  const std::optional<RunRequest> request = requestOf(args);
  if (!request) {
    std::fputs("usage: dispatch_child DATABASE EXECUTABLE_FOLDER GROUP [continue RUN again|sent|leave]\n",
               stderr);
    return 2;
  }
  try {
    app_paths::overrideExecutableDir(args[1]);
    Attachment db;
    db.open(args[0]);
    PrintingWindow window;
    window.inputs.templateText = QStringLiteral("[NAM]");
    window.inputs.language = LanguageSet().withPlaceholders(readFieldPlaceholders(db).table);
    window.inputs.scope = {false, true, args[2].toInt()};
    DispatchRun run(db, window);
    window.run = &run;
    run.setRequest(*request);
    run.perform();
    PrintingWindow::print(QStringLiteral("END"));
  } catch (const std::exception &e) {
    std::fprintf(stderr, "dispatch_child: %s\n", e.what());
    return 1;
  }
  return 0;
}
