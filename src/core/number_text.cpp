/*
 * Converts between numbers and text without depending on the locale. The writers take decimal
 * digits in scientific form from the standard library and place the point themselves by string
 * work, so no further binary rounding creeps in. The readers check each character first, then
 * require the parser to consume the whole text.
 */
#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace zelvora {

std::string doubleToText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

  // Shortest round-trip digits in scientific form: d[.ddd]e[+-]x
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  std::string sign;
  if (sci[0] == '-') {
    sign = "-";
    sci.erase(0, 1);
  }
  const auto e = sci.find('e');
  std::string digits = sci.substr(0, e);
  const int exponent = std::atoi(sci.c_str() + e + 1);
  if (digits.size() > 1) digits.erase(1, 1);  // drop the point
  const int k = static_cast<int>(digits.size());
  // 1234.5 arrives as "1.2345e+03": digits "12345", k = 5, n = 4, which gives "1234.5".
  const int n = exponent + 1;  // position of the decimal point after the first digit

  std::string out;
  // Whole numbers are padded with zeros up to the point: 1200 has digits "12" and n = 4, hence
  // "1200.0".
  if (k <= n && n <= 21) {
    out = digits + std::string(static_cast<std::size_t>(n - k), '0') + ".0";
  } else if (0 < n && n <= 21) {
    out = digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    // 0.00025 has digits "25" and n = -3, so three zeros follow the point.
    out = "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
  } else {
    const int exp = n - 1;
    out = digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    out += (exp >= 0 ? "e+" : "e-") + std::to_string(std::abs(exp));
  }
  return sign + out;
}

namespace {

// Significant digits of a double that are never binary noise.
constexpr int kDecimalDigits = 15;

}  // namespace

std::string centsText(double amount) {
  if (!std::isfinite(amount)) return doubleToText(amount);
  // d.dddddddddddddde[+-]x: the value's decimal form.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(amount),
                                 std::chars_format::scientific, kDecimalDigits - 1);
  const std::string sci(buf, res.ptr);
  const auto e = sci.find('e');
  std::string digits = sci.substr(0, 1) + sci.substr(2, e - 2);
  const int exponent = std::atoi(sci.c_str() + e + 1);

  // The digits as a whole number of cents: those down to the hundredths,
  // the next one deciding the rounding.
  const int kept = exponent + 3;
  // 12.345 has exponent 1, so kept = 4: "1234" are the cents and the following 5 rounds them up to
  // "1235", written "12.35".
  std::string cents;
  if (kept <= 0) {
    // With kept = 0 the first digit is the thousandths: 0.005 gives one cent, 0.004 none. Smaller
    // amounts cannot reach half a cent.
    cents = kept == 0 && digits[0] >= '5' ? "1" : "0";
  } else if (kept >= static_cast<int>(digits.size())) {
    cents = digits + std::string(static_cast<std::size_t>(kept) - digits.size(), '0');
  } else {
    const bool up = digits[static_cast<std::size_t>(kept)] >= '5';
    cents = digits.substr(0, static_cast<std::size_t>(kept));
    // Carries the rounding leftwards through nines: 9.995 keeps "999", which turns into "000" and
    // gains a leading 1, giving "10.00".
    for (std::size_t i = cents.size(); up && i-- > 0;) {
      if (cents[i] == '9') {
        cents[i] = '0';
        if (i == 0) cents.insert(0, 1, '1');
      } else {
        ++cents[i];
        break;
      }
    }
  }
  // At least three digits, so one stands before the point: "5" becomes "005", then "0.05".
  if (cents.size() < 3) cents.insert(0, 3 - cents.size(), '0');
  // Checked after rounding, so -0.001 gives "0.00" without a sign.
  const bool zero = cents.find_first_not_of('0') == std::string::npos;
  std::string out = amount < 0 && !zero ? "-" : "";
  out += cents.substr(0, cents.size() - 2);
  out += '.';
  out += cents.substr(cents.size() - 2);
  return out;
}

std::optional<double> typedDecimal(std::string_view text) {
  std::size_t digits = 0;
  std::size_t points = 0;
  // The parser alone would also accept a minus sign, an exponent, "inf" and "nan"; this scan turns
  // them away.
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || points > 1) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::int64_t> typedWhole(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  // Only digits get here, so an error means the number exceeds 64 signed bits.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

double roundedToCents(double amount) {
  if (!std::isfinite(amount)) return amount;
  // Goes through the text so that the number and the written amount round alike.
  const std::string text = centsText(amount);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace zelvora
