/*
 * Reads the arguments of brisklane-send in one pass and then checks how they combine. Flags set
 * booleans. Value options take their value from "--name=VALUE" or from the next argument, and a
 * repeated option overwrites the earlier one. --help and --version skip every check. --continue
 * rules out recipients, text, filter and --dry-run. Any other call needs exactly one of --group
 * and --all, and exactly one of --template and --text. Every fault throws UsageError.
 */
#include "SendOptions.h"

namespace {

// The value of an option that takes one: "--group NAME" or "--group=NAME".
QString valueOf(const QStringList &args, qsizetype &i, const QString &name) {
  const QString &arg = args[i];
  // "--group=Staff" gives "Staff". "--group=" gives an empty value, which the later checks treat
  // as not given.
  if (arg.startsWith(name + u'='))
    return arg.mid(name.size() + 1);
  // The option is the last argument, so there is nothing after it to take.
  if (i + 1 >= args.size())
    throw UsageError(QStringLiteral("%1 needs a value").arg(name));
  // Advancing i makes the caller's loop skip the value. The next argument is taken even when it
  // starts with "--", so "--text --all" sends the text "--all".
  return args[++i];
}

bool named(const QString &arg, const char *name) {
  const QLatin1String n(name);
  // Only the exact name or the name followed by '=' matches. "--groups" therefore falls through to
  // "unknown argument".
  return arg == n || arg.startsWith(n + u'=');
}

} // namespace

SendOptions SendOptions::parse(const QStringList &args) {
  SendOptions o;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &arg = args[i];
    if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
      o.help = true;
    else if (arg == QLatin1String("--version"))
      o.version = true;
    else if (arg == QLatin1String("--all"))
      o.all = true;
    else if (arg == QLatin1String("--birthday"))
      o.birthday = true;
    else if (arg == QLatin1String("--dry-run"))
      o.dryRun = true;
    else if (arg == QLatin1String("--yes") || arg == QLatin1String("-y"))
      o.yes = true;
    else if (named(arg, "--group"))
      o.group = valueOf(args, i, QStringLiteral("--group"));
    else if (named(arg, "--template"))
      o.templateName = valueOf(args, i, QStringLiteral("--template"));
    else if (named(arg, "--text"))
      o.text = valueOf(args, i, QStringLiteral("--text"));
    else if (named(arg, "--filter"))
      o.filter = valueOf(args, i, QStringLiteral("--filter"));
    else if (named(arg, "--channel")) {
      const QString channel = valueOf(args, i, QStringLiteral("--channel"));
      if (channel == QLatin1String("gateway"))
        o.channel = Channel::Gateway;
      else if (channel == QLatin1String("modem"))
        o.channel = Channel::Modem;
      else if (channel == QLatin1String("smpp"))
        o.channel = Channel::Smpp;
      else
        throw UsageError(QStringLiteral("--channel is gateway, modem or smpp, not \"%1\"").arg(channel));
    } else if (named(arg, "--continue")) {
      const QString run = valueOf(args, i, QStringLiteral("--continue"));
      bool ok = false;
      // toInt fails on text that is not a number and on overflow. Rejecting zero and below means
      // continueRun only ever holds a positive run number.
      const int id = run.toInt(&ok);
      if (!ok || id <= 0)
        throw UsageError(QStringLiteral("--continue takes a run number, not \"%1\"").arg(run));
      o.continueRun = id;
    } else
      throw UsageError(QStringLiteral("unknown argument \"%1\"").arg(arg));
  }
  // Returns before the combination checks, so "--help --all --group X" still prints help.
  if (o.help || o.version)
    return o;
  if (o.continueRun) {
    // A run taken up keeps its recipients, template and channel.
    if (o.all || !o.group.isEmpty() || !o.templateName.isEmpty() || !o.text.isEmpty() ||
        !o.filter.isEmpty() || o.birthday || o.dryRun)
      throw UsageError(QStringLiteral("--continue takes no recipients, text, filter or --dry-run"));
    return o;
  }
  // Fails both when neither is given (false == false) and when both are given (true == true).
  if (o.all == !o.group.isEmpty())
    throw UsageError(QStringLiteral("give either --group NAME or --all"));
  // An empty "--text=" counts as no text, so it needs --template.
  if (o.templateName.isEmpty() == o.text.isEmpty())
    throw UsageError(QStringLiteral("give either --template NAME or --text TEXT"));
  return o;
}

// The exit statuses listed here are the values of Exit in main.cpp.
QString SendOptions::usage() {
  return QStringLiteral("usage: brisklane-send (--group NAME | --all) (--template NAME | --text TEXT)\n"
                        "                      [--filter NAME] [--birthday] [--channel gateway|modem|smpp]\n"
                        "                      [--dry-run] [--yes]\n"
                        "       brisklane-send --continue RUN [--yes]\n"
                        "       brisklane-send --help | --version\n"
                        "\n"
                        "Sends the personalised message to the chosen contacts, as the Brisklane window's\n"
                        "start button does, through the database named by brisklane-mkdb --register.\n"
                        "\n"
                        "  --group NAME       the contacts of one group\n"
                        "  --all              the contacts of every group\n"
                        "  --template NAME    a saved template\n"
                        "  --text TEXT        the template text itself\n"
                        "  --filter NAME      only the contacts a saved filter selects\n"
                        "  --birthday         only the contacts whose birthday is today\n"
                        "  --channel CHANNEL  gateway (the default), modem, or smpp: the SMPP account of\n"
                        "                     the settings\n"
                        "  --continue RUN     send to the recipients of an ended run never tried\n"
                        "  --dry-run          print each message with its part count; send nothing\n"
                        "  --yes              do not ask before sending\n"
                        "\n"
                        "Exit status: 0 every message accepted, 1 some refused, 2 wrong usage, 3 database\n"
                        "error, 4 gateway, modem or SMSC unreachable, 130 stopped (the run can be\n"
                        "continued).\n");
}
