#include "core/crash_stack.h"

#include <signal.h>

#include <cstddef>
#include <memory>

namespace zelvora {
namespace {

constexpr std::size_t kStackBytes = 64 * 1024;

// The thread's stack, given up before it is freed.
struct CrashStack {
  std::unique_ptr<char[]> bytes;
  ~CrashStack() {
    if (!bytes) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
  }
};

}  // namespace

void useCrashStack() {
  thread_local CrashStack stack;
  if (stack.bytes) return;
  stack_t current{};
  // A stack set by someone else is kept.
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
  auto bytes = std::make_unique<char[]>(kStackBytes);
  stack_t mine{};
  mine.ss_sp = bytes.get();
  mine.ss_size = kStackBytes;
  if (sigaltstack(&mine, nullptr) == 0) stack.bytes = std::move(bytes);
}

}  // namespace zelvora
