#pragma once
// The command line of brisklane-send, read into what it asks for. Wrong usage throws
// UsageError with the reason; the caller prints it with the usage text and exits with 2.
#include "common/Error.h"

#include <QString>
#include <QStringList>

#include <optional>

BL_ERROR_CLASS(UsageError, AppError)

struct SendOptions {
  enum class Channel { Gateway, Modem, Smpp };

  bool help = false;
  bool version = false;
  // Whom: a group by name, or every group (neither when a run is continued).
  QString group;
  bool all = false;
  // What: a saved template by name, or the text itself.
  QString templateName;
  QString text;
  QString filter; // a saved filter by name
  bool birthday = false;
  Channel channel = Channel::Gateway;
  std::optional<qint32> continueRun;
  bool dryRun = false;
  bool yes = false;

  // arguments without the program's name.
  static SendOptions parse(const QStringList &arguments);
  static QString usage();
};
