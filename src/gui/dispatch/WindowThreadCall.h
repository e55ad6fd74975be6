#pragma once
// Runs a piece of window work on the thread of a context object and waits for it, from any
// thread: how a worker reads window state and shows its steps without touching a widget
// itself. On the window thread itself the work simply runs. An exception of the work is
// carried back to the caller.
//
// A window that goes away while a worker waits for it detaches its calls: every call waiting
// and every later one fails at once with WindowGone, so the window never has to serve a
// worker while it is being torn down, and a call it never ran can never run later.
#include "common/Error.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

BL_ERROR_CLASS(WindowGone, AppError)

class WindowCalls {
public:
  explicit WindowCalls(QObject &context) : context_(context), state_(std::make_shared<State>()) {}

  template <class Work> auto operator()(Work &&work) -> std::invoke_result_t<Work &>;

  // On the window thread: the calls fail from now on.
  void detach() {
    {
      std::lock_guard lock(state_->mutex);
      state_->detached = true;
    }
    state_->changed.notify_all();
  }

private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool detached = false;
  };

  QObject &context_;
  std::shared_ptr<State> state_;
};

template <class Work> auto WindowCalls::operator()(Work &&work) -> std::invoke_result_t<Work &> {
  using Result = std::invoke_result_t<Work &>;
  const std::shared_ptr<State> state = state_;
  auto gone = [] { return WindowGone(QStringLiteral("The window is gone")); };
  if (QThread::currentThread() == context_.thread()) {
    if (state->detached)
      throw gone();
    return work();
  }
  struct Pending {
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
  };
  const auto pending = std::make_shared<Pending>();
  QMetaObject::invokeMethod(
      &context_,
      [state, pending, &work] {
        {
          // Detached, the caller no longer waits: what work refers to may be gone.
          std::lock_guard lock(state->mutex);
          if (state->detached)
            return;
        }
        try {
          if constexpr (std::is_void_v<Result>)
            work();
          else
            pending->result.emplace(work());
        } catch (...) {
          pending->error = std::current_exception();
        }
        {
          std::lock_guard lock(state->mutex);
          pending->done = true;
        }
        state->changed.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(state->mutex);
  state->changed.wait(lock, [&] { return pending->done || state->detached; });
  if (!pending->done)
    throw gone();
  if (pending->error)
    std::rethrow_exception(pending->error);
  if constexpr (!std::is_void_v<Result>)
    return std::move(*pending->result);
}

// A call onto the window thread for a context that never goes while its workers run.
template <class Work> auto onWindowThread(QObject &context, Work &&work) -> std::invoke_result_t<Work &> {
  return WindowCalls(context)(std::forward<Work>(work));
}
