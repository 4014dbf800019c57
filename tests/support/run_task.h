#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace zelvora::test {

// How long a test waits for an event before it gives up: long enough that a loaded machine is
// only slow, never wrong. A test that passes never waits it out.
inline constexpr std::chrono::seconds kEventCeiling{60};

// Thrown when a task has not finished within the limit of runTask.
class TaskTimeout : public std::runtime_error {
 public:
  TaskTimeout() : std::runtime_error("task did not finish in time") {}
};

namespace detail {

template <typename T>
struct TaskState {
  std::optional<T> value;
  std::exception_ptr error;
  bool done = false;
  QEventLoop* loop = nullptr;
};

template <>
struct TaskState<void> {
  std::exception_ptr error;
  bool done = false;
  QEventLoop* loop = nullptr;
};

template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<TaskState<T>> state) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
    } else {
      state->value.emplace(co_await std::move(task));
    }
  } catch (...) {
    state->error = std::current_exception();
  }
  state->done = true;
  if (state->loop) state->loop->quit();
}

}  // namespace detail

// Runs the event loop until the task finishes, then returns its value or rethrows its
// exception. Throws TaskTimeout when the task is still running after `limit`.
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = kEventCeiling) {
  auto state = std::make_shared<detail::TaskState<T>>();
  auto runner = detail::capture(std::move(task), state);
  if (!state->done) {
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(limit);
    state->loop = &loop;
    loop.exec();
    state->loop = nullptr;
  }
  if (!state->done) throw TaskTimeout();
  if (state->error) std::rethrow_exception(state->error);
  if constexpr (!std::is_void_v<T>) return std::move(*state->value);
}

// Runs the event loop for a while (lets pending signals and timers fire).
inline void spinEventLoop(std::chrono::milliseconds duration) {
  QEventLoop loop;
  QTimer::singleShot(duration, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace zelvora::test
