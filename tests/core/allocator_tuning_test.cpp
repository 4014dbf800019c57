// The start-up allocator thresholds take effect: a large block comes from the heap, not from
// a mapping of its own that its free would hand back to the system.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/allocator_tuning.h"

#if defined(__GLIBC__)
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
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

namespace {

#if defined(__GLIBC__) && ZELVORA_OWN_ALLOCATOR
struct AdvisedRange {
  std::uintptr_t from = 0;
  std::uintptr_t to = 0;
};

// The mappings between `from` and `to` advised into 2 MiB pages; nullopt without smaps.
std::optional<std::vector<AdvisedRange>> hugePageRanges(std::uintptr_t from, std::uintptr_t to) {
  std::ifstream smaps("/proc/self/smaps");
  if (!smaps) return std::nullopt;
  std::vector<AdvisedRange> ranges;
  std::uintptr_t lo = 0, hi = 0;
  for (std::string line; std::getline(smaps, line);) {
    std::uintptr_t a = 0, b = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> a >> dash >> b && dash == '-') {
      lo = a;
      hi = b;
    } else if (line.rfind("VmFlags:", 0) == 0 && line.find(" hg") != std::string::npos &&
               lo >= from && hi <= to) {
      ranges.push_back({lo, hi});
    }
  }
  return ranges;
}

// The heap's part the tuning grew and its ranges advised into 2 MiB pages; `skip` says why there
// is nothing to check.
struct TunedGrowth {
  std::uintptr_t from = 0;
  std::uintptr_t to = 0;
  std::vector<AdvisedRange> advised;
  std::string skip;
};

TunedGrowth tuneAndReadGrowth() {
  TunedGrowth g;
  g.from = reinterpret_cast<std::uintptr_t>(sbrk(0));
  zelvora::tuneAllocator();
  g.to = reinterpret_cast<std::uintptr_t>(sbrk(0));
  if (g.to <= g.from) {
    g.skip = "the heap had room: nothing grown to advise";
  } else if (auto ranges = hugePageRanges(g.from, g.to)) {
    g.advised = std::move(*ranges);
  } else {
    g.skip = "no smaps";
  }
  return g;
}
#endif

}  // namespace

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

// The heap's growth is advised into 2 MiB pages before any page of it is touched: one page
// touched first (the allocator's header of its free top) kept its 2 MiB in 4 KiB pages.
TEST(AllocatorTuningTest, NoPageOfTheAdvisedGrowthIsTouchedBeforeTheAdvice) {
#if !defined(__GLIBC__) || !ZELVORA_OWN_ALLOCATOR
  GTEST_SKIP() << "the C library's own allocator only";
#else
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
  tuneAllocator();
  const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // Read straight after, with nothing allocated: whether each page of the grown part is present.
  const std::uintptr_t from = (before + (std::uintptr_t{128} << 10) + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t to = after & ~(kHuge - 1);
  if (to <= from) GTEST_SKIP() << "the heap had room: nothing grown to advise";
  const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << "no page map";
  std::uint64_t entries[512];
  std::uintptr_t present = 0, checked = 0;
  for (std::uintptr_t region = from; region < to; region += kHuge) {
    const off_t at = off_t(region / 4096 * sizeof(std::uint64_t));
    if (::pread(fd, entries, sizeof entries, at) != ssize_t(sizeof entries)) break;
    for (const std::uint64_t e : entries) present += e >> 63;
    checked += 512;
  }
  ::close(fd);
  ASSERT_GT(checked, 0u);
  EXPECT_EQ(present, 0u);
#endif
}

// The growth at start is advised whole, so that a large query's records (some 80 MiB for a
// whole list of 200,000 invoices) come in 2 MiB pages, not in 4 KiB faults.
TEST(AllocatorTuningTest, TheAdvisedGrowthHoldsALargeQuerysRecords) {
#if !defined(__GLIBC__) || !ZELVORA_OWN_ALLOCATOR
  GTEST_SKIP() << "the C library's own allocator only";
#else
  const TunedGrowth growth = tuneAndReadGrowth();
  if (!growth.skip.empty()) GTEST_SKIP() << growth.skip;
  // The bytes of the heap's grown part whose mapping is advised into 2 MiB pages.
  std::uintptr_t advised = 0;
  for (const AdvisedRange& r : growth.advised) advised += r.to - r.from;
  EXPECT_GE(advised, std::uintptr_t{120} << 20);
#endif
}

// Blocks carved from the heap's top after the tuning lie in the advised range: the grown part
// below it comes in 4 KiB pages, a fault for each page touched (a few hundred before the first
// frame when the application's first blocks landed there).
TEST(AllocatorTuningTest, NoBlockLiesInTheGrownPartBelowTheAdvisedRange) {
#if !defined(__GLIBC__) || !ZELVORA_OWN_ALLOCATOR
  GTEST_SKIP() << "the C library's own allocator only";
#else
  const TunedGrowth growth = tuneAndReadGrowth();
  if (!growth.skip.empty()) GTEST_SKIP() << growth.skip;
  const std::uintptr_t before = growth.from;
  std::uintptr_t advisedFrom = 0;
  for (const AdvisedRange& r : growth.advised) {
    if (advisedFrom == 0 || r.from < advisedFrom) advisedFrom = r.from;
  }
  ASSERT_NE(advisedFrom, 0u);
  // 2 MiB in blocks of 32 KiB: more than the grown part below the advised range can hold.
  std::vector<void*> blocks;
  for (int i = 0; i < 64; ++i) blocks.push_back(std::malloc(32 << 10));
  for (void* block : blocks) {
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    EXPECT_FALSE(at >= before && at < advisedFrom) << std::hex << at << " below " << advisedFrom;
  }
  for (void* block : blocks) std::free(block);
#endif
}

}  // namespace
}  // namespace zelvora
