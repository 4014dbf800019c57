#pragma once

#include <any>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvora::record {

// The in-memory map form of a record: keys in declaration order, values as
// held in the record (an empty std::any for an empty field).
class RecordMap {
 public:
  void set(std::string key, std::any value) {
    for (auto& entry : entries_) {
      if (entry.first == key) {
        entry.second = std::move(value);
        return;
      }
    }
    entries_.emplace_back(std::move(key), std::move(value));
  }
  // nullptr for a missing key.
  const std::any* find(std::string_view key) const {
    for (const auto& entry : entries_) {
      if (entry.first == key) return &entry.second;
    }
    return nullptr;
  }
  void remove(std::string_view key) {
    std::erase_if(entries_, [&](const auto& e) { return e.first == key; });
  }
  const std::vector<std::pair<std::string, std::any>>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<std::pair<std::string, std::any>> entries_;
};

}  // namespace zelvora::record
