#pragma once
// Handlers that may fail run inside a guard: an exception leaving the handler is reported once
// through the general error report and goes no further, so none ever crosses Qt's signal or
// event dispatch. The handler's work stops where it threw; the next event is handled as usual.
//
//   connectGuarded(dialogs, button, &QPushButton::clicked, this, &Page::butSaveClick);
//   QTimer::singleShot(0, this, guarded(dialogs, [this] { refill(); }));
//   void Page::closeEvent(QCloseEvent *e) { runGuarded(dialogs, [&] { store(); }); ... }
#include "gui/base/ErrorReport.h"

#include <QObject>

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

class Dialogs;

// Runs work now; false when it threw (and the error was reported).
template <class Work> bool runGuarded(Dialogs &dialogs, Work &&work) {
  try {
    std::invoke(std::forward<Work>(work));
    return true;
  } catch (...) {
    reportCurrentException(dialogs);
    return false;
  }
}

// A callable that runs handler guarded. It takes exactly the arguments handler takes, so a
// connection passes a signal's leading arguments as it would to handler itself.
template <class Handler> auto guarded(Dialogs &dialogs, Handler handler) {
  return [&dialogs, handler = std::move(handler) ]<class... Args>(
             Args && ...args) mutable -> void requires std::invocable<Handler &, Args...> {
    runGuarded(dialogs, [&] { std::invoke(handler, std::forward<Args>(args)...); });
  };
}

// QObject::connect with the handler (a member function of receiver, or any callable run in
// receiver's thread and dropped with it) guarded.
template <class Sender, class Signal, class Receiver, class Handler>
QMetaObject::Connection connectGuarded(Dialogs &dialogs, const Sender *sender, Signal signal,
                                       const Receiver *receiver, Handler handler,
                                       Qt::ConnectionType type = Qt::AutoConnection) {
  if constexpr (std::is_member_function_pointer_v<Handler>) {
    auto *target = const_cast<Receiver *>(receiver);
    auto bound = [ target, handler ]<class... Args>(
        Args && ...args) -> void requires std::invocable<Handler, Receiver *, Args...> {
      std::invoke(handler, target, std::forward<Args>(args)...);
    };
    return QObject::connect(sender, signal, receiver, guarded(dialogs, std::move(bound)), type);
  } else {
    return QObject::connect(sender, signal, receiver, guarded(dialogs, std::move(handler)), type);
  }
}
