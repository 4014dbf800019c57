#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelvora {
namespace {

TEST(NumberTextTest, ShortestTextWithFractionOrExponent) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {10, "10.0"},
      {0.25, "0.25"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000.0"},
      {123456789012345680000.0, "123456789012345680000.0"},
      {1e-7, "1e-7"},
      {0.000001, "0.000001"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-1.5, "-1.5"},
      {1.5e300, "1.5e+300"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(doubleToText(c.value), c.text) << c.text;
    if (std::isfinite(c.value)) {
      EXPECT_EQ(std::stod(doubleToText(c.value)), c.value);
    }
  }
}

}  // namespace
}  // namespace zelvora
