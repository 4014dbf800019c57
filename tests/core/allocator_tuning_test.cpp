// The start-up allocator thresholds take effect: a large block comes from the heap, not from
// a mapping of its own that its free would hand back to the system.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/allocator_tuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zelvora {
namespace {

TEST(AllocatorTuningTest, LargeBlocksComeFromTheHeap) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the C library's own allocator only";
#else
  tuneAllocator();
  const size_t mappedBefore = mallinfo2().hblkhd;
  void* block = std::malloc(24 << 20);  // above every default threshold, below ours
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
  std::free(block);
#endif
}

}  // namespace
}  // namespace zelvora
