#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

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

// Half a cent goes away from zero on the decimal value the double stands
// for, whatever binary noise lies below its 15th significant digit.
TEST(NumberTextTest, CentsTextRoundsTheDecimalValueHalfAwayFromZero) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {12753.749999999996, "12753.75"},
      {2 * (375 * 1.1925), "894.38"},  // 894.3749999999999 in binary
      {894.375, "894.38"},
      {-894.375, "-894.38"},
      {2.675, "2.68"},  // 2.67499999999999982236431605997495353221893310546875
      {1.005, "1.01"},
      {0.1 + 0.2, "0.30"},
      {12.344, "12.34"},
      {12.346, "12.35"},
      {0.005, "0.01"},
      {0.0049, "0.00"},
      {-0.004, "0.00"},  // no sign on a zero
      {-0.0, "0.00"},
      {0.0, "0.00"},
      {9.995, "10.00"},
      {99999.999, "100000.00"},
      {1500, "1500.00"},
      {1e-9, "0.00"},
      {1e20, "100000000000000000000.00"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(centsText(c.value), c.text) << doubleToText(c.value);
    if (std::isfinite(c.value)) {
      EXPECT_EQ(roundedToCents(c.value), std::stod(c.text)) << doubleToText(c.value);
    }
  }
}

// A typed text is read whole or not at all: never the number its start reads as.
TEST(NumberTextTest, TypedTextsReadWholeOrNotAtAll) {
  const struct {
    const char* text;
    std::optional<double> decimal;
    std::optional<std::int64_t> whole;
  } cases[] = {
      {"1500", 1500.0, 1500},
      {"12.5", 12.5, std::nullopt},
      {"12.", 12.0, std::nullopt},  // a point being typed
      {".5", 0.5, std::nullopt},
      {"007", 7.0, 7},
      {"", std::nullopt, std::nullopt},
      {".", std::nullopt, std::nullopt},
      {"1.2.3", std::nullopt, std::nullopt},
      {"1 500", std::nullopt, std::nullopt},  // not 1
      {"12a50", std::nullopt, std::nullopt},  // not 12
      {"-3", std::nullopt, std::nullopt},
      {"+3", std::nullopt, std::nullopt},
      {"1e5", std::nullopt, std::nullopt},
      {"inf", std::nullopt, std::nullopt},
      {"99999999999999999999", 1e20, std::nullopt},  // beyond a whole number
  };
  for (const auto& c : cases) {
    EXPECT_EQ(typedDecimal(c.text), c.decimal) << c.text;
    EXPECT_EQ(typedWhole(c.text), c.whole) << c.text;
  }
}

}  // namespace
}  // namespace zelvora
