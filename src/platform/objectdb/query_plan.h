#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objectdb/filter.h"

namespace zelvora::objectdb {

// One property of a stored object as a fields-only read gives it. Texts view
// the stored bytes: valid during the call that gives them.
struct FieldValue {
  enum class Kind : std::uint8_t { Null, Bool, Long, Double, Text };
  Kind kind = Kind::Null;
  bool b = false;
  std::int64_t i = 0;  // long, dateTime (microseconds since the epoch)
  double d = 0;
  std::string_view text;

  bool isNull() const { return kind == Kind::Null; }
  // A number as a double (0 when null or not a number).
  double number() const {
    return kind == Kind::Double ? d : (kind == Kind::Long ? double(i) : 0.0);
  }
};

// A where clause: a range of object ids, or a range of values of an index.
struct WhereClause {
  std::string index;  // empty: an object id range
  std::int64_t lowerId = 0;
  std::int64_t upperId = 0;
  QueryValue lower;
  QueryValue upper;
  bool includeLower = true;
  bool includeUpper = true;
  bool equality = false;  // an index look-up of one value
};

struct SortBy {
  std::string property;
  bool descending = false;
  bool caseSensitive = true;
};

// What a query asks, for one collection: where clauses (their union; none
// selects every object), a filter that every result passes, the sort (ties by
// object id) and the window. Without a sort, results come in where-clause
// order: object id order, or index order.
struct QueryPlan {
  std::vector<WhereClause> where;
  Filter filter;
  std::vector<SortBy> sort;
  std::size_t offset = 0;
  std::optional<std::size_t> limit;
};

}  // namespace zelvora::objectdb
