#include "core/allocator_tuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zelvora {

void tuneAllocator() {
#if defined(__GLIBC__)
  // Blocks below 32 MiB come from the heap, which keeps up to 256 MiB free
  // at its top and grows by 16 MiB at a time.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, 16 << 20);
#endif
}

}  // namespace zelvora
