/*
 * Tracks the save under way through one static shared_ptr slot. run() puts a fresh token there
 * while the action runs, and copies taken through current() keep it alive afterwards; destroying
 * the token calls the ended callback.
 */
#include "presentation/core/save_hold.h"

#include <utility>

namespace zelvora {
namespace {

// Runs what it carries when the last copy of the hold goes.
struct HoldEnd {
  explicit HoldEnd(std::function<void()> then) : ended(std::move(then)) {}
  HoldEnd(const HoldEnd&) = delete;
  HoldEnd& operator=(const HoldEnd&) = delete;
  ~HoldEnd() {
    if (ended) ended();
  }
  std::function<void()> ended;
};

}  // namespace

std::shared_ptr<void>& SaveHold::slot() {
  // The user-interface thread's.
  static std::shared_ptr<void> current;
  return current;
}

SaveHold SaveHold::current() { return SaveHold(slot()); }

void SaveHold::run(const std::function<void()>& action, std::function<void()> ended) {
  std::shared_ptr<void> token = std::make_shared<HoldEnd>(std::move(ended));
  const Resume during(SaveHold(std::move(token)));
  if (action) action();
}

// The replaced token is kept, so nested holds are restored in reverse order.
SaveHold::Resume::Resume(SaveHold hold) : previous_(std::exchange(slot(), std::move(hold.token_))) {}

SaveHold::Resume::~Resume() { slot() = std::move(previous_); }

}  // namespace zelvora
