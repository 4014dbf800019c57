#pragma once

namespace zelvora {

// Fixed allocator thresholds, set once at start-up through the C library's documented
// `mallopt` settings: a block below 32 MiB comes from the heap rather than from a mapping of
// its own, and the heap keeps up to 256 MiB free at its top and grows by 16 MiB at a time, so
// memory freed by a query or a write stays with the process for the next one instead of going
// back to the system and being faulted in again (the defaults trim and unmap after every large
// free in a young process). Nothing depends on how the heap lays out its blocks.
void tuneAllocator();

}  // namespace zelvora
