// The margin a typed selling price stands for: none when there is no
// purchase price to divide by, never a number that is not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "domain/prices/price_rules.h"

namespace zelvora::price {
namespace {

TEST(MarginForTest, MarginOfATypedSellingPrice) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double selling;
    std::optional<double> prix;
    std::optional<double> margin;
  } cases[] = {
      {1500, 1000, 50},
      {1000, 1000, 0},
      {800, 1000, -20},
      {0, 1000, -100},
      {1500, std::nullopt, std::nullopt},  // no purchase price
      {1500, 0, std::nullopt},             // nothing to divide by
      {0, 0, std::nullopt},
      {inf, 1000, std::nullopt},
      {nan, 1000, std::nullopt},
      {1e308, 1e-308, std::nullopt},       // too large to be a number
  };
  for (const auto& c : cases) {
    const std::optional<double> margin = marginFor(c.selling, c.prix);
    ASSERT_EQ(margin.has_value(), c.margin.has_value()) << c.selling << " on " << c.prix.value_or(-1);
    if (margin) {
      EXPECT_DOUBLE_EQ(*margin, *c.margin) << c.selling;
    }
  }
  // The margin found gives the typed price back.
  const Line line{.prix = 1000, .margeProduit = marginFor(1200, 1000)};
  EXPECT_DOUBLE_EQ(sellingPrice(line, Rates{}), 1200);
}

}  // namespace
}  // namespace zelvora::price
