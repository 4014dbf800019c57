#include "core/allocator_tuning.h"

#if ZELVORA_MIMALLOC
#include <mimalloc.h>
#endif

namespace zelvora {

void tuneAllocator() {
#if ZELVORA_MIMALLOC
  // Applies to the memory mimalloc asks the system for after this call.
  mi_option_set(mi_option_large_os_pages, 1);
#endif
}

}  // namespace zelvora
