// The allocator set at start-up: mimalloc serves the process's blocks, and what it asks of the
// system afterwards is advised into 2 MiB pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "core/allocator_tuning.h"

#if ZELVORA_MIMALLOC
#include <mimalloc.h>
#endif

namespace zelvora {
namespace {

#if ZELVORA_MIMALLOC
// The VmFlags of the mapping holding `at`; nullopt without smaps or such a mapping.
std::optional<std::string> mappingFlags(const void* at) {
  std::ifstream smaps("/proc/self/smaps");
  if (!smaps) return std::nullopt;
  const auto address = reinterpret_cast<std::uintptr_t>(at);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> from >> dash >> to && dash == '-') {
      inside = address >= from && address < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return std::nullopt;
}
#endif

TEST(AllocatorTuningTest, MimallocServesTheProcessInLargePages) {
#if !ZELVORA_MIMALLOC
  GTEST_SKIP() << "built without mimalloc: the sanitizers' allocator serves the process";
#else
  tuneAllocator();
  // Found before the C library's: a plain malloc is mimalloc's.
  char* small = static_cast<char*>(std::malloc(16));
  ASSERT_NE(small, nullptr);
  small[0] = 0;
  EXPECT_TRUE(mi_is_in_heap_region(small));
  std::free(small);
  // A block larger than any the process held before takes fresh memory from the system, which
  // now comes advised into 2 MiB pages.
  constexpr std::size_t kSize = std::size_t{48} << 20;
  void* block = std::malloc(kSize);
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, 4096);
  const std::optional<std::string> flags = mappingFlags(block);
  std::free(block);
  if (!flags) GTEST_SKIP() << "no smaps";
  EXPECT_NE(flags->find(" hg"), std::string::npos) << *flags;
#endif
}

}  // namespace
}  // namespace zelvora
