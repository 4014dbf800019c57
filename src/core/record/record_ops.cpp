/*
 * Strict readers that turn one JSON value into a field's C++ value, plus the text form and text
 * hash that the record templates share. Each reader checks the JSON type first, then the range,
 * and reports failure through throwRead, so a returned number has never been wrapped or rounded.
 * The class name and key are passed along only to word that error. The functions keep no state
 * between calls.
 */
#include "core/record/record_ops.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <charconv>
#include <cstring>
#include <limits>

#include "core/json_text.h"

namespace zelvora::record::detail {

// An empty key leaves out the dot part, so a whole-record failure reads "Client: is not a JSON
// object" and a field failure "Client.id: is required".
void throwRead(std::string_view className, std::string_view key, std::string_view what) {
  std::string msg(className);
  if (!key.empty()) {
    msg += ".";
    msg += key;
  }
  msg += ": ";
  msg += what;
  throw RecordReadError(msg);
}

std::int64_t readInteger(const Json& v, std::string_view className, std::string_view key) {
  if (v.is_number_integer()) {
    // is_number_integer is true for unsigned values too, so the upper bound is tested while the
    // value is still unsigned; converted first, 2^63 would turn into a negative number.
    if (v.is_number_unsigned() &&
        v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throwRead(className, key, "integer out of range");
    }
    return v.get<std::int64_t>();
  }
  throwRead(className, key, "must be an integer");
}

std::int64_t readDigitText(const Json& v, std::string_view className, std::string_view key) {
  // The integer that toJson writes reads back too.
  if (v.is_number_integer()) return readInteger(v, className, key);
  if (!v.is_string()) throwRead(className, key, "must be a text of digits");
  const auto& s = v.get_ref<const std::string&>();
  const char* begin = s.data();
  const char* end = s.data() + s.size();
  // from_chars accepts a leading minus but no plus, so a plus is stepped over here.
  if (begin != end && *begin == '+') ++begin;
  std::int64_t out = 0;
  const auto res = std::from_chars(begin, end, out);
  // Refuses "" and "+" (nothing left to read), values beyond 64 bits (ec is set) and trailing
  // characters: "12a" stops at the "a", short of end.
  if (begin == end || res.ec != std::errc() || res.ptr != end) {
    throwRead(className, key, "must be a text of digits");
  }
  return out;
}

double readDecimal(const Json& v, std::string_view className, std::string_view key) {
  if (v.is_number_float()) return v.get<double>();
  if (v.is_number_integer()) {
    // An integer widens to a decimal only when no digit is lost.
    constexpr std::int64_t kExact = std::int64_t{1} << 53;
    if (!v.is_number_unsigned() || v.get<std::uint64_t>() <= static_cast<std::uint64_t>(kExact)) {
      const std::int64_t i = v.is_number_unsigned() ? static_cast<std::int64_t>(v.get<std::uint64_t>())
                                                     : v.get<std::int64_t>();
      if (i >= -kExact && i <= kExact) return static_cast<double>(i);
    }
    throwRead(className, key, "integer too large for a decimal");
  }
  throwRead(className, key, "must be a decimal");
}

std::optional<DateTime> readDateTime(const Json& v, std::string_view className, std::string_view key) {
  if (v.is_null()) return std::nullopt;
  // A text that gives no date-time is not an error here; fieldFromJson refuses the empty result
  // only for fields with kStrictDate.
  if (v.is_string()) return DateTime::parse(v.get_ref<const std::string&>());
  // The integer milliseconds that toJson writes.
  if (v.is_number_integer()) {
    // Keeps milliseconds times 1000 within 64 bits, so the value also fits when counted in
    // microseconds.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1000;
    if (!v.is_number_unsigned() || v.get<std::uint64_t>() <= static_cast<std::uint64_t>(kLimit)) {
      const std::int64_t ms = v.get<std::int64_t>();
      if (ms >= -kLimit && ms <= kLimit) return DateTime::fromMillisecondsSinceEpoch(ms, false);
    }
    throwRead(className, key, "date-time out of range");
  }
  throwRead(className, key, "must be a date-time text");
}

namespace {

// Appends to out without quoting or escaping, so {"a": [1, "x"]} becomes {a: [1, x]}.
void appendTextForm(std::string& out, const Json& v, int depth) {
  switch (v.type()) {
    case Json::value_t::string:
      out += v.get_ref<const std::string&>();
      return;
    case Json::value_t::number_integer:
      out += std::to_string(v.get<std::int64_t>());
      return;
    case Json::value_t::number_unsigned:
      out += std::to_string(v.get<std::uint64_t>());
      return;
    case Json::value_t::number_float:
      out += doubleToText(v.get<double>());
      return;
    case Json::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::array:
    case Json::value_t::object:
      break;
    default:
      out += "null";
      return;
  }
  // One level of recursion per level of nesting, so the nesting is bounded.
  if (depth >= kMaxJsonDepth) throw RecordReadError("A text list element is nested too deeply");
  const bool isObject = v.is_object();
  out += isObject ? "{" : "[";
  bool first = true;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (!first) out += ", ";
    first = false;
    // Only object iterators have a key; asking an array iterator for one throws.
    if (isObject) out += it.key() + ": ";
    appendTextForm(out, it.value(), depth + 1);
  }
  out += isObject ? "}" : "]";
}

}  // namespace

std::string jsonTextForm(const Json& v) {
  std::string out;
  appendTextForm(out, v, 0);
  return out;
}

// The cast keeps all 64 bits, so hashes with the top bit set come out negative.
std::int64_t hashText(std::string_view s) {
  // XXH3 over the UTF-8 bytes: one pass, many bytes at a time (inlined here).
  return static_cast<std::int64_t>(XXH3_64bits(s.data(), s.size()));
}

}  // namespace zelvora::record::detail
