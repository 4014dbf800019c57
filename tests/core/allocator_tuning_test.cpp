// The start-up allocator thresholds take effect: a large block comes from the heap, not from
// a mapping of its own that its free would hand back to the system.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/allocator_tuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// A sanitizer's allocator stands in for the C library's.
#if defined(__SANITIZE_ADDRESS__)
#define ZELVORA_OWN_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELVORA_OWN_ALLOCATOR 0
#endif
#endif
#ifndef ZELVORA_OWN_ALLOCATOR
#define ZELVORA_OWN_ALLOCATOR 1
#endif

namespace zelvora {
namespace {

TEST(AllocatorTuningTest, LargeBlocksComeFromTheHeap) {
#if !defined(__GLIBC__) || !ZELVORA_OWN_ALLOCATOR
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
