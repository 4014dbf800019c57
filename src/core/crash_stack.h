#pragma once

namespace zelvora {

// Gives the calling thread a stack of its own for signal handlers (sigaltstack is per thread),
// kept until the thread ends: a crash handler installed with SA_ONSTACK then runs even after the
// thread overflowed its stack. Each thread that may crash calls it once it starts; calls after
// the first do nothing.
void useCrashStack();

}  // namespace zelvora
