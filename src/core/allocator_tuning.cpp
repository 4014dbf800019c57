#include "core/allocator_tuning.h"

// Any C library header first: it defines __GLIBC__, which the tuning below depends on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace zelvora {

void tuneAllocator() {
#if defined(__GLIBC__)
  // Blocks below 32 MiB come from the heap, which keeps up to 256 MiB free
  // at its top and grows by 16 MiB at a time.
  constexpr int kGrowth = 16 << 20;
  constexpr int kFirstGrowth = 128 << 20;
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, kGrowth);
  // The first frame fills a few MiB of fresh heap (the font list, the window's pixels): asked
  // for in 2 MiB pages where the system has them, that is a few page faults instead of a
  // thousand. A block just larger than the heap's free top grows the heap by the top pad in one
  // piece; the top's new header lies right after that block, below the range advised. A page
  // of the range touched before the advice would leave its 2 MiB in 4 KiB pages.
  // That first growth is made 128 MiB, address space only until touched: a large query's
  // records (a whole list of 200,000 invoices fills some 80 MiB) then come in 2 MiB pages too,
  // where each 4 KiB page would cost a fault of its own. It stays below the trim threshold,
  // so the free below keeps it.
  constexpr std::size_t kAbove = std::size_t{64} << 10;
  const std::size_t request = mallinfo2().keepcost + kAbove;
  if (request >= std::size_t{32} << 20) return;  // the heap has room already
  mallopt(M_TOP_PAD, kFirstGrowth);
  void* grown = std::malloc(request);
  mallopt(M_TOP_PAD, kGrowth);
  if (!grown) return;
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  constexpr std::uintptr_t kHeader = 64;
  const auto at = reinterpret_cast<std::uintptr_t>(grown);
  const auto blockEnd = at + request + kHeader;
  const auto begin = (blockEnd + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  std::free(grown);
  if (end <= begin) return;
  // Below `begin` the grown heap comes in 4 KiB pages, each touched a fault of its own (a few
  // hundred before the first frame). That part is held and never touched: the block starts
  // where the freed one did, at the free top, and ends a header below `begin`, so that every
  // block carved from the top afterwards lies in the advised range.
  constexpr std::size_t kWord = sizeof(std::size_t);
  static void* held = nullptr;
  held = std::malloc(begin - at - kWord);
  if (reinterpret_cast<std::uintptr_t>(held) != at) {
    std::free(held);  // taken from elsewhere: nothing gained
    held = nullptr;
  }
#endif
}

}  // namespace zelvora
