#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/date_time.h"

namespace zelvora::objectdb {

// A value a condition compares a property with. Null compares as the null
// marker of the property's type; a DateTime as its microseconds since the epoch.
class QueryValue {
 public:
  using Variant = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

  QueryValue() = default;
  QueryValue(std::nullopt_t) {}
  QueryValue(bool v) : v_(v) {}
  template <std::integral I>
  requires(!std::same_as<I, bool>) QueryValue(I v) : v_(std::int64_t(v)) {}
  QueryValue(double v) : v_(v) {}
  QueryValue(std::string v) : v_(std::move(v)) {}
  QueryValue(std::string_view v) : v_(std::string(v)) {}
  QueryValue(const char* v) : v_(std::string(v)) {}
  QueryValue(const DateTime& v) : v_(v.microsecondsSinceEpoch()) {}
  template <class T>
  QueryValue(const std::optional<T>& v) {
    if (v) *this = QueryValue(*v);
  }

  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  const Variant& variant() const { return v_; }

 private:
  Variant v_;
};

// A filter condition on the stored values of properties, or a group of them.
// Texts compare byte for byte (code point order), case-sensitively unless
// asked; null is lower than every value.
class Filter {
 public:
  enum class Op : std::uint8_t {
    EqualTo,
    Between,  // GreaterThan and LessThan are Betweens with one open end
    IsNull,
    IsNotNull,
    StartsWith,
    EndsWith,
    Contains,
    And,
    Or,
    Not,
  };
  static constexpr double kEpsilon = 0.00001;

  static Filter equalTo(std::string property, QueryValue value, bool caseSensitive = true,
                        double epsilon = kEpsilon);
  static Filter between(std::string property, QueryValue lower, QueryValue upper,
                        bool includeLower = true, bool includeUpper = true,
                        bool caseSensitive = true, double epsilon = kEpsilon);
  static Filter greaterThan(std::string property, QueryValue value, bool include = false,
                            bool caseSensitive = true, double epsilon = kEpsilon);
  static Filter lessThan(std::string property, QueryValue value, bool include = false,
                         bool caseSensitive = true, double epsilon = kEpsilon);
  static Filter isNull(std::string property);
  static Filter isNotNull(std::string property);
  static Filter startsWith(std::string property, std::string text, bool caseSensitive = true);
  static Filter endsWith(std::string property, std::string text, bool caseSensitive = true);
  static Filter contains(std::string property, std::string text, bool caseSensitive = true);
  static Filter allOf(std::vector<Filter> conditions);
  static Filter anyOf(std::vector<Filter> conditions);
  static Filter negate(Filter condition);

  Op op() const { return op_; }
  const std::string& property() const { return property_; }
  const QueryValue& lower() const { return lower_; }
  const QueryValue& upper() const { return upper_; }
  bool hasLower() const { return hasLower_; }
  bool hasUpper() const { return hasUpper_; }
  bool includeLower() const { return includeLower_; }
  bool includeUpper() const { return includeUpper_; }
  bool caseSensitive() const { return caseSensitive_; }
  double epsilon() const { return epsilon_; }
  const std::vector<Filter>& children() const { return children_; }

  // The empty AND group: every object passes.
  Filter() = default;

  // A copy with one more condition in this AND group.
  Filter andAlso(Filter condition) const&;
  // The same, taking this filter's conditions instead of copying them.
  Filter andAlso(Filter condition) &&;

 private:
  Op op_ = Op::And;
  std::string property_;
  QueryValue lower_;  // the value of EqualTo and the text operations
  QueryValue upper_;
  bool hasLower_ = false;
  bool hasUpper_ = false;
  bool includeLower_ = false;
  bool includeUpper_ = false;
  bool caseSensitive_ = true;
  double epsilon_ = kEpsilon;
  std::vector<Filter> children_;
};

}  // namespace zelvora::objectdb
