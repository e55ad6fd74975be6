#include "gui/base/ErrorReport.h"

#include <exception>

#include <QtGlobal>

#include "common/Dialogs.h"
#include "common/Error.h"

namespace {

// The text of the error being handled; empty for a SilentAbort.
QString currentErrorText() {
  try {
    throw;
  } catch (const SilentAbort &) {
    return {};
  } catch (const AppError &e) {
    return e.text();
  } catch (const std::exception &e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

} // namespace

void reportCurrentException(Dialogs &dialogs) {
  const QString text = currentErrorText();
  if (!text.isEmpty())
    dialogs.message(QStringLiteral("Brisklane"), text, Dialogs::Icon::Error);
}

ErrorReportingApplication::ErrorReportingApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ErrorReportingApplication::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // A handler that should have been guarded: no box (there may be no window to put it
    // over), but never silence either.
    const QString text = currentErrorText();
    if (!text.isEmpty())
      qCritical("Unreported error in a handler of %s: %s",
                receiver ? receiver->metaObject()->className() : "an object", qUtf8Printable(text));
    return false;
  }
}
