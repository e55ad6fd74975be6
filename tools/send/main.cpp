// brisklane-send: one dispatch without the window, through the same run as the window's start
// button (journal, continue, channels). See SendOptions::usage() and the manual page.
#include "DryRun.h"
#include "SendInputs.h"
#include "SendJob.h"
#include "SendOptions.h"
#include "TerminalWindow.h"

#include "common/AppPaths.h"
#include "common/IniFile.h"
#include "common/ShutdownSignalWatch.h"
#include "compose/FieldPlaceholders.h"
#include "data/Attachment.h"
#include "data/DatabaseError.h"
#include "data/DbSettings.h"
#include "data/SchemaUpgrade.h"
#include "dispatch/journal/JournalQuery.h"
#include "dispatch/journal/RunJournal.h"
#include "smpp/SmppError.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// These are the process exit statuses, the same ones listed in the usage text.
enum Exit {
  AllAccepted = 0,
  SomeRefused = 1,
  WrongUsage = 2,
  DatabaseFailed = 3,
  ChannelUnreachable = 4,
  Stopped = 130
};

void say(const QString &text) {
  std::fputs(("brisklane-send: " + text + u'\n').toLocal8Bit().constData(), stderr);
  std::fflush(stderr);
}

// The operator's answer on standard input: yes only for "y" or "yes".
bool ask(const QString &question) {
  std::fputs((question + QStringLiteral(" [y/N] ")).toLocal8Bit().constData(), stderr);
  std::fflush(stderr);
  std::string line;
  // End of input or a read error counts as "no".
  if (!std::getline(std::cin, line))
    return false;
  const QString answer = QString::fromLocal8Bit(line).trimmed().toLower();
  return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

QString channelName(int channel) {
  switch (channel) {
  case dispatch_channel::Modem:
    return QStringLiteral("the modem");
  case dispatch_channel::Smpp:
    return QStringLiteral("the SMPP account");
  default:
    return QStringLiteral("the gateway");
  }
}

int openDatabase(Attachment &db) {
  const QString location = dbNameSetting();
  // A blank setting ends with status 3 before any open is attempted.
  if (location.trimmed().isEmpty()) {
    say(QStringLiteral("no contact database is set (DBName in %1); create one with "
                       "\"brisklane-mkdb --demo PATH\" and record it with \"brisklane-mkdb --register PATH\"")
            .arg(dbNameSettingFile()));
    return DatabaseFailed;
  }
  try {
    db.open(location, dbLoginSetting());
    // The schema is upgraded on every open, before anything reads the database.
    SchemaUpgrade::apply(db);
  } catch (const DatabaseErrorBase &e) {
    if (e.isOpenElsewhere())
      say(QStringLiteral("the contact database %1 is open in another program, most likely the Brisklane "
                         "window: a local database file opens in one program at a time. Close the window "
                         "and send again, or keep the database on a Firebird server to send beside it.\n%2")
              .arg(location, e.text()));
    else
      say(QStringLiteral("the contact database %1 cannot be opened:\n%2").arg(location, e.text()));
    return DatabaseFailed;
  }
  return 0;
}

// Maps the error that ended setup or the run to an exit status. Handlers are tried in order, so
// the specific ones above take precedence over AppError and std::exception.
int exitOfFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const SilentAbort &) {
    say(QStringLiteral("nothing was sent"));
    // Declining the question is not a failure.
    return AllAccepted;
  } catch (const DatabaseErrorBase &e) {
    say(e.text());
    return DatabaseFailed;
  } catch (const JournalError &e) {
    say(e.text());
    return DatabaseFailed;
  } catch (const SmppError &e) { // the SMSC cannot be reached, or refused the bind
    say(e.text());
    return ChannelUnreachable;
  } catch (const AppError &e) {
    say(e.text());
    return WrongUsage;
  } catch (const std::exception &e) {
    say(QString::fromLocal8Bit(e.what()));
    return DatabaseFailed;
  }
}

// The summary on standard error, and the exit status of the run.
int summarise(const TerminalWindow &window, qint32 run, int channel) {
  const RunCounts &c = window.counts();
  const RunEnd end = window.end().value_or(RunEnd{});
  const int notSent = c.waiting + c.inFlight;
  // The counts line appears only when a run number exists.
  if (run > 0)
    say(QStringLiteral("run %1: %2 accepted, %3 refused, %4 not sent")
            .arg(run)
            .arg(c.accepted)
            .arg(c.refused)
            .arg(notSent));
  // Checked first, so a channel that was never ready reports status 4 even if a stop was also
  // requested.
  if (end.portError != 0) {
    say(QStringLiteral("%1 is not ready (link error %2); nothing was sent")
            .arg(channelName(channel))
            .arg(end.portError));
    return ChannelUnreachable;
  }
  if (!end.channelLost.isEmpty()) {
    say(QStringLiteral("%1 stopped answering: %2").arg(channelName(channel), end.channelLost));
    say(QStringLiteral("the rest can be sent with: brisklane-send --continue %1").arg(run));
    return ChannelUnreachable;
  }
  // A stop requested by a signal ends with 130, and the run can be continued.
  if (end.stopRequested) {
    say(QStringLiteral("stopped; the rest can be sent with: brisklane-send --continue %1").arg(run));
    return Stopped;
  }
  // For example, 98 accepted and 2 refused gives 1.
  return c.refused > 0 ? SomeRefused : AllAccepted;
}

} // namespace

int main(int argc, char **argv) {
  // Before any thread exists, the database engine's included (see ShutdownSignalWatch).
  ShutdownSignalWatch::block();
  QCoreApplication app(argc, argv);

  SendOptions options;
  try {
    options = SendOptions::parse(app.arguments().mid(1));
  } catch (const UsageError &e) {
    say(e.text());
    std::fputs(SendOptions::usage().toLocal8Bit().constData(), stderr);
    return WrongUsage;
  }
  if (options.help) {
    std::fputs(SendOptions::usage().toLocal8Bit().constData(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("brisklane-send %s\ndata files: %s\nsettings: %s\n", BRISKLANE_VERSION,
                qPrintable(app_paths::dataDir()), qPrintable(app_paths::settingsFile()));
    return 0;
  }
  // --dry-run and --yes never ask. Otherwise standard input must be a terminal, and without one
  // the program ends with status 2 rather than reading piped input as the answer.
  const bool asking = !options.yes && !options.dryRun;
  if (asking && !isatty(STDIN_FILENO)) {
    say(QStringLiteral("there is no terminal to ask before sending: give --yes"));
    return WrongUsage;
  }

  Attachment db;
  if (const int failed = openDatabase(db))
    return failed;

  RunRequest request;
  RunInputs inputs;
  try {
    // Russian is used when the settings name no language.
    const QString lang = IniFile(app_paths::settingsFile()).readString("params", "Lang", "Russian");
    const SharedLanguage language = LanguageSet::load(lang, readFieldPlaceholders(db).table);
    // The run goes on with the built-in texts, as the window's does; the operator is told.
    for (const QString &problem : language->problems)
      say(problem);
    // A continued run takes its channel from the journal. Its other inputs keep their defaults
    // apart from the language.
    if (options.continueRun) {
      // A run left by a program that died can be taken up too.
      RunJournal(db).recoverInterrupted(QDateTime::currentDateTime());
      JournalQuery journal(db);
      try {
        // An unknown run number ends with status 2, not status 3 as exitOfFailure would give.
        inputs.channel = journal.summary(*options.continueRun).run.channel;
      } catch (const JournalError &e) {
        say(e.text());
        return WrongUsage;
      }
      // The untried count is used only in the question.
      const int untried = journal.untried(*options.continueRun);
      request = {RunRequest::Kind::Continue, *options.continueRun, journal::UnknownChoice::Leave};
      inputs.language = language;
      if (asking && !ask(QStringLiteral("Send run %1's %2 recipients never tried?")
                             .arg(*options.continueRun)
                             .arg(untried))) {
        say(QStringLiteral("nothing was sent"));
        return AllAccepted;
      }
    } else {
      inputs = send_inputs::runInputs(db, options, language, QDate::currentDate());
    }
    // Returns before the window and the run exist, so nothing is sent or journaled. Parts are
    // counted with the long-text setting of the settings row.
    if (options.dryRun) {
      dry_run::print(db, inputs, send_inputs::recipientInputs(db).longTexts, stdout);
      return AllAccepted;
    }
  } catch (const UsageError &e) {
    say(e.text());
    return WrongUsage;
  } catch (...) {
    return exitOfFailure(std::current_exception());
  }

  TerminalWindow window(inputs, send_inputs::recipientInputs(db), stderr, isatty(STDERR_FILENO));
  // A new run asks once the run knows how many messages it has (RunStarted). A continued run was
  // already asked above.
  if (asking && !options.continueRun)
    window.setQuestion([channel = inputs.channel](int recipients) {
      return ask(QStringLiteral("Send %1 messages through %2?").arg(recipients).arg(channelName(channel)));
    });
  DispatchRun run(db, window);
  run.setRequest(request);
  SendJob job(run);
  // A signal stops the run as the window's stop button does; it ends after the messages in
  // the air have had their moment, and can be continued.
  ShutdownSignalWatch shutdown;
  QObject::connect(&shutdown, &ShutdownSignalWatch::received, &app, [&run] { run.requestStop(); });
  // Queued, so the quit is posted to the main thread and runs inside exec even if the job finishes
  // before exec starts.
  QObject::connect(&job, &Worker::jobFinished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  job.wake();
  app.exec();
  job.stop();

  // An error that ended the run takes precedence over the summary.
  if (job.failure())
    return exitOfFailure(job.failure());
  // The run's number feeds both the counts line and the --continue hints.
  return summarise(window, run.lastRun(), inputs.channel);
}
