#include "core/worker_task.h"

#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>

#include "support/run_task.h"

namespace zelvora {
namespace {

// The work runs away from the interface thread, which goes on handling its
// events meanwhile: here the work waits for a timer of the interface thread,
// which would never fire if the work held that thread.
TEST(WorkerTask, RunsAwayFromTheInterfaceThreadWhichKeepsAnswering) {
  std::promise<void> timerFired;
  std::shared_future<void> fired = timerFired.get_future().share();
  QTimer::singleShot(0, [&] { timerFired.set_value(); });
  QThread* const ui = QThread::currentThread();
  const auto [ranOn, answered] = test::runTask(onWorkerThread([fired] {
    const bool ok = fired.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    return std::pair<QThread*, bool>(QThread::currentThread(), ok);
  }));
  EXPECT_NE(ranOn, ui);
  EXPECT_TRUE(answered) << "the interface thread's timer fired while the work ran";
}

TEST(WorkerTask, GivesTheResultOrRethrowsWhatTheWorkThrew) {
  EXPECT_EQ(test::runTask(onWorkerThread([text = std::string("wax")] { return text + "!"; })),
            "wax!");
  EXPECT_THROW(test::runTask(onWorkerThread([]() -> int { throw std::runtime_error("disk"); })),
               std::runtime_error);
}

}  // namespace
}  // namespace zelvora
