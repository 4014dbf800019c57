/*
 * Keeps the slot tables of embedded types in a vector sorted by name and finds them by binary
 * search. A type name also has a number shared by the whole process, and set() rebuilds a second
 * vector of pointers indexed by it, so that a look-up by number compares no names.
 */
#include "platform/objectdb/offsets_table.h"

#include <algorithm>
#include <mutex>

#include "platform/objectdb/object_db_error.h"

namespace zelvora::objectdb {

namespace {
auto lower(const std::vector<std::pair<std::string, OffsetsTable>>& v, std::string_view name) {
  return std::lower_bound(v.begin(), v.end(), name,
                          [](const auto& e, std::string_view n) { return e.first < n; });
}
}  // namespace

const OffsetsTable* EmbeddedOffsets::find(std::string_view typeName) const {
  auto it = lower(entries_, typeName);
  if (it == entries_.end() || it->first != typeName) return nullptr;
  return &it->second;
}

const OffsetsTable& EmbeddedOffsets::operator[](std::string_view typeName) const {
  if (const OffsetsTable* t = find(typeName)) return *t;
  throw ObjectDbError("No offsets for embedded type \"" + std::string(typeName) + "\"");
}

void EmbeddedOffsets::set(std::string typeName, OffsetsTable table) {
  auto it = lower(entries_, typeName);
  if (it != entries_.end() && it->first == typeName) {
    const auto i = it - entries_.begin();
    entries_[std::size_t(i)].second = std::move(table);
  } else {
    entries_.insert(it, {std::move(typeName), std::move(table)});
  }
  // An insert may move the tables, so the pointers in byNumber_ are made anew.
  renumber();
}

std::size_t EmbeddedOffsets::typeNumber(std::string_view typeName) {
  // Names are only appended, so a number stays valid until the process ends.
  static std::mutex mutex;
  static std::vector<std::string> names;
  const std::lock_guard lock(mutex);
  const auto it = std::find(names.begin(), names.end(), typeName);
  if (it != names.end()) return std::size_t(it - names.begin());
  names.emplace_back(typeName);
  return names.size() - 1;
}

void EmbeddedOffsets::renumber() {
  byNumber_.clear();
  for (const auto& [name, table] : entries_) {
    const std::size_t n = typeNumber(name);
    // Numbers have gaps here: a type numbered 5, set alone, gives six entries with 0 to 4 null.
    if (n >= byNumber_.size()) byNumber_.resize(n + 1, nullptr);
    byNumber_[n] = &table;
  }
}

}  // namespace zelvora::objectdb
