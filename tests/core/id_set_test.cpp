#include "core/id_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace zelvora {
namespace {

// Every id put in is found once, through growth, whatever its value: runs of
// neighbours, negatives, the extremes (the smallest one is the table's own
// mark of a free slot).
TEST(IdSet, HoldsEachIdOnceThroughGrowth) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::vector<std::int64_t> ids;
  for (std::int64_t id = 1; id <= 50000; ++id) ids.push_back(id);
  for (std::int64_t id = -1; id >= -300; --id) ids.push_back(id * 4096);
  ids.insert(ids.end(), {0, kMin, kMax, kMin + 1, 1700000000000});
  IdSet set;
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.contains(kMin));
  EXPECT_EQ(set.begin(), set.end());
  for (const std::int64_t id : ids) EXPECT_TRUE(set.insert(id)) << id;
  for (const std::int64_t id : ids) EXPECT_FALSE(set.insert(id)) << id;
  EXPECT_EQ(set.size(), ids.size());
  for (const std::int64_t id : ids) EXPECT_TRUE(set.contains(id)) << id;
  for (const std::int64_t id : {50001, -4097, 2, -1}) EXPECT_EQ(set.contains(id), id == 2) << id;

  std::vector<std::int64_t> walked(set.begin(), set.end());
  std::sort(walked.begin(), walked.end());
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(walked, ids);

  IdSet copy;
  copy.insert(ids.rbegin(), ids.rend());
  EXPECT_EQ(copy, set);
  copy.insert(3'000'000);
  EXPECT_FALSE(copy == set);
  EXPECT_EQ((IdSet{kMin}), (IdSet{kMin, kMin}));
  EXPECT_FALSE((IdSet{kMin}) == (IdSet{0}));
  set.clear();
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.contains(1));
}

}  // namespace
}  // namespace zelvora
