#include "app/Program.h"
#include "app/ShutdownSignals.h"
#include "app/TFMain.h"
#include "common/AppPaths.h"
#include "gui/base/ErrorReport.h"
#include "gui/base/QtDialogs.h"

#include <QCoreApplication>
#include <QScreen>

#include <cstdio>
#include <cstring>

namespace {

const char usage[] = "usage: brisklane [--help | --version]\n"
                     "\n"
                     "Brisklane sends SMS messages in bulk to the contacts of its database, through an\n"
                     "SMS gateway or a GSM modem. It opens the database named by\n"
                     "\"brisklane-mkdb --register PATH\"; brisklane-send sends without the window.\n"
                     "\n"
                     "  --help     this text\n"
                     "  --version  the program's version\n";

} // namespace

int main(int argc, char **argv) {
  // Answered before any window or display is needed.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      QCoreApplication core(argc, argv); // where the executable is
      std::printf("brisklane %s\ndata files: %s\nsettings: %s\n", BRISKLANE_VERSION,
                  qPrintable(app_paths::dataDir()), qPrintable(app_paths::settingsFile()));
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage, stdout);
      return 0;
    }
  }
  // Before any thread exists, so that none of them (the database engine's included) takes
  // the shutdown signals.
  ShutdownSignals::block();
  ErrorReportingApplication app(argc, argv);
  app.setApplicationName("Brisklane");
  app.setOrganizationName("Kelvanor");
  // The one set of dialogs, handed to every window.
  QtDialogs dialogs;

  int status = 1;
  {
    Program program(dialogs);
    if (program.start()) {
      TFMain *window = program.mainWindow();
      ShutdownSignals shutdown;
      shutdown.closeOnSignal(window);
      // Without a window manager (a bare X server) "maximized" means nothing: fill the screen.
      window->setGeometry(window->screen()->availableGeometry());
      window->showMaximized();
      status = app.exec();
    }
  }
  return status;
}
