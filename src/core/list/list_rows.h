#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace zelvora {

// The rows of a list before their records are built: the ids in list order,
// the sort keys of a few integer or date columns (dates in microseconds since
// the epoch), and how to build the records of some ids when their rows are
// shown. A RecordListModel given these builds a row's record when it is asked
// for, so a long list opens at the cost of reading its ids and keys.
template <class R>
struct ListRows {
  static constexpr std::int64_t kNoKey = std::numeric_limits<std::int64_t>::min();

  std::vector<std::int64_t> ids;
  std::vector<std::string> keyNames;  // field keys of the held columns
  std::vector<std::int64_t> keys;     // keyNames.size() per row, in row order; kNoKey: none
  // The records of these ids as stored now; an id no longer stored is left out.
  std::function<std::vector<R>(const std::vector<std::int64_t>&)> read;

  std::size_t size() const { return ids.size(); }
};

}  // namespace zelvora
