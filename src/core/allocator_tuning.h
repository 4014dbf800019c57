#pragma once

namespace zelvora {

// Fixed allocator thresholds, set once at start-up: memory freed by a query or
// a write stays with the process for the next one, instead of going back to
// the system and being faulted in again (the C library's defaults trim and
// unmap after every large free in a young process). The 128 MiB the heap grows
// by here (address space until touched) are asked for in 2 MiB pages, where the
// system offers them on request; the grown part below the first 2 MiB boundary
// (up to 2 MiB of address space) is held unused, so no block lands in 4 KiB pages.
void tuneAllocator();

}  // namespace zelvora
