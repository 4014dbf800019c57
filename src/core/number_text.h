#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvora {

// Shortest text that reads back as the same double, always with a fraction or
// an exponent: 10.0, 0.25, 1e+21, 1e-7, NaN, Infinity, -Infinity.
std::string doubleToText(double value);

// An amount of money to the cent: two decimals with a point, no grouping,
// rounded half away from zero on the value's decimal form (its first 15
// significant digits, so binary noise below them moves no half cent:
// 894.3749999999999 gives 894.38, 12753.749999999996 gives 12753.75). A
// result of zero has no sign; NaN, Infinity and -Infinity as doubleToText.
std::string centsText(double amount);
// The double nearest to what centsText writes (NaN and infinities unchanged).
double roundedToCents(double amount);

// The number a typed text stands for, read whole: digits with at most one
// point and at least one digit ("12", "12.5", ".5", "12."). Nothing for any
// other text: empty, a lone point, two points, a blank, a sign, an exponent.
std::optional<double> typedDecimal(std::string_view text);
// The same for a whole number: digits only; nothing when too large.
std::optional<std::int64_t> typedWhole(std::string_view text);

}  // namespace zelvora
