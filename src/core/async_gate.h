#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <utility>
#include <vector>

namespace zelvora {

// A one-shot event that coroutines wait for: `co_await gate.wait()` suspends
// until open() is called (at once when it already was). Waiters resume from
// the event loop, not inside open(). UI thread only.
class AsyncGate {
 public:
  AsyncGate() = default;
  AsyncGate(const AsyncGate&) = delete;
  AsyncGate& operator=(const AsyncGate&) = delete;

  bool isOpen() const { return open_; }

  void open() {
    if (open_) return;
    open_ = true;
    for (std::coroutine_handle<> h : std::exchange(waiters_, {})) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
  }

  auto wait() {
    struct Awaiter {
      AsyncGate* gate;
      bool await_ready() const noexcept { return gate->open_; }
      void await_suspend(std::coroutine_handle<> h) { gate->waiters_.push_back(h); }
      void await_resume() const noexcept {}
    };
    return Awaiter{this};
  }

 private:
  bool open_ = false;
  std::vector<std::coroutine_handle<>> waiters_;
};

}  // namespace zelvora
