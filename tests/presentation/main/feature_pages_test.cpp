/*
 * Goes once through the rows of featurePageRows(), collecting paths and orders in sets, so that a
 * duplicate shows as an insert that fails.
 */
#include "app/feature_pages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zelvora {
namespace {

// What a new row can get wrong without any other test noticing.
TEST(FeaturePages, RowsAreConsistent) {
  std::set<std::string> paths;
  std::set<int> pageOrders;
  std::set<int> menuOrders;
  for (const PageRow& row : featurePageRows()) {
    EXPECT_TRUE(paths.insert(row.path).second) << "two rows for " << row.path;
    // A row without a screen leaves the loop here: its binding and order stay unchecked, and its
    // order takes no place in pageOrders.
    if (row.screen.empty()) {
      EXPECT_FALSE(row.menu) << row.path << ": a menu entry needs a page";
      EXPECT_TRUE(row.children.empty()) << row.path << ": children need a page";
      continue;
    }
    EXPECT_FALSE(row.binding.empty()) << row.path;
    EXPECT_TRUE(pageOrders.insert(row.order).second) << row.path << ": order taken";
    if (row.menu) {
      EXPECT_TRUE(menuOrders.insert(row.menu->order).second) << row.path;
    }
  }
}

}  // namespace
}  // namespace zelvora
