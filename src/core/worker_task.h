#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/crash_stack.h"
#include "core/one_shot_wait.h"

namespace zelvora {

// Runs `work` on a thread of the global pool and resumes the awaiting step on
// the interface thread with what it returned, or rethrows what it threw. The
// work takes plain data only (already read, moved in): the store, records
// held by controllers and widgets stay on the interface thread. Inside a
// coroutine, pass a named work and await a named task: GCC 12 destroys a
// temporary of a co_await expression twice.
template <class Work>
QCoro::Task<std::invoke_result_t<Work&>> onWorkerThread(Work work) {
  using T = std::invoke_result_t<Work&>;
  static_assert(!std::is_void_v<T>, "the work returns what it made");
  struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
  };
  auto wait = std::make_shared<OneShotWait<bool>>();
  auto outcome = std::make_shared<Outcome>();
  auto job = std::make_shared<Work>(std::move(work));
  QThreadPool::globalInstance()->start([wait, outcome, job] {
    useCrashStack();
    try {
      outcome->value.emplace((*job)());
    } catch (...) {
      outcome->error = std::current_exception();
    }
    // The interface thread alone touches the wait.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [wait] { wait->finish(); }, Qt::QueuedConnection);
  });
  OneShotAwaiter<bool> done{wait};
  co_await done;
  if (outcome->error) std::rethrow_exception(outcome->error);
  co_return std::move(*outcome->value);
}

}  // namespace zelvora
