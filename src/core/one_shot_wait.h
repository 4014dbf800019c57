#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace zelvora {

// A result that arrives once, from a signal or a dialog, for one awaiting step:
// `finish` ends the wait (with `value` set or not) and the step resumes from the
// event loop, never inside the caller of `finish`. Later finishes do nothing.
template <class T>
struct OneShotWait {
  std::optional<T> value;
  bool done = false;
  std::coroutine_handle<> waiting;
  void finish() {
    if (done) return;
    done = true;
    if (waiting) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [handle = waiting] { handle.resume(); }, Qt::QueuedConnection);
    }
  }
};

// `co_await awaiter` gives the value the wait finished with. Await a named awaiter,
// never a temporary in the co_await expression: GCC 12 destroys such a temporary twice.
template <class T>
struct OneShotAwaiter {
  std::shared_ptr<OneShotWait<T>> wait;
  bool await_ready() const noexcept { return wait->done; }
  void await_suspend(std::coroutine_handle<> handle) noexcept { wait->waiting = handle; }
  std::optional<T> await_resume() const { return std::move(wait->value); }
};

}  // namespace zelvora
