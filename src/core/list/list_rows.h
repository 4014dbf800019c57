#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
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
  // Optional: the named text fields of the list's records as stored now,
  // read without building them: fn(id, texts), one per name, null for none.
  // False when they cannot be read so; rows it does not name are built.
  using TextsFn =
      std::function<void(std::int64_t, std::span<const std::optional<std::string_view>>)>;
  std::function<bool(const std::vector<std::string>&, const TextsFn&)> texts;

  std::size_t size() const { return ids.size(); }
};

// Rows of records already built (a repository without a store behind it):
// their ids and change times (`updateAt`), each record read from the list
// given.
template <class R>
ListRows<R> rowsOfRecords(std::vector<R> records) {
  ListRows<R> rows;
  rows.keyNames = {"updateAt"};
  for (const R& r : records) {
    if (!r.id) continue;
    rows.ids.push_back(*r.id);
    rows.keys.push_back(r.updateAt ? r.updateAt->microsecondsSinceEpoch() : ListRows<R>::kNoKey);
  }
  struct Held {
    std::vector<R> records;
    std::unordered_map<std::int64_t, std::size_t> at;
  };
  auto held = std::make_shared<Held>();
  held->records = std::move(records);
  for (std::size_t i = 0; i < held->records.size(); ++i) {
    if (held->records[i].id) held->at.emplace(*held->records[i].id, i);
  }
  rows.read = [held](const std::vector<std::int64_t>& ids) {
    std::vector<R> found;
    for (const std::int64_t id : ids) {
      if (const auto it = held->at.find(id); it != held->at.end()) {
        found.push_back(held->records[it->second]);
      }
    }
    return found;
  };
  return rows;
}

}  // namespace zelvora
