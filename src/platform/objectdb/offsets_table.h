#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvora::objectdb {

// Slot positions of a stored type: entry i is the slot of property i, the
// last entry is the static size. Fixed while the database is open.
class OffsetsTable {
 public:
  OffsetsTable() = default;
  OffsetsTable(std::vector<std::uint32_t> slotList, std::uint32_t staticSize)
      : entries_(std::move(slotList)) {
    entries_.push_back(staticSize);
  }

  // Entry i; entry propertyCount() is the static size.
  std::uint32_t operator[](std::size_t i) const {
    assert(i < entries_.size());
    return entries_[i];
  }
  std::size_t propertyCount() const { return entries_.empty() ? 0 : entries_.size() - 1; }
  std::uint32_t staticSize() const { return entries_.empty() ? 2 : entries_.back(); }
  const std::vector<std::uint32_t>& entries() const { return entries_; }

  friend bool operator==(const OffsetsTable&, const OffsetsTable&) = default;

 private:
  std::vector<std::uint32_t> entries_;
};

// The offsets table of every embedded type, one per type for the whole database.
// Besides by name, a table is found by the type's number (typeNumber), which a
// codec resolves once per type: a lookup is then one index.
class EmbeddedOffsets {
 public:
  EmbeddedOffsets() = default;
  EmbeddedOffsets(const EmbeddedOffsets& other) : entries_(other.entries_) { renumber(); }
  EmbeddedOffsets& operator=(const EmbeddedOffsets& other) {
    entries_ = other.entries_;
    renumber();
    return *this;
  }
  EmbeddedOffsets(EmbeddedOffsets&&) = default;
  EmbeddedOffsets& operator=(EmbeddedOffsets&&) = default;

  // Throws ObjectDbError when the type has no table.
  const OffsetsTable& operator[](std::string_view typeName) const;
  const OffsetsTable* find(std::string_view typeName) const;
  void set(std::string typeName, OffsetsTable table);
  std::size_t size() const { return entries_.size(); }

  // The process-wide number of an embedded type name, the same for every database.
  static std::size_t typeNumber(std::string_view typeName);
  // The table of the type numbered `number` named `typeName`; throws as operator[].
  const OffsetsTable& byNumber(std::size_t number, std::string_view typeName) const {
    if (number < byNumber_.size() && byNumber_[number]) return *byNumber_[number];
    return (*this)[typeName];
  }

 private:
  void renumber();

  std::vector<std::pair<std::string, OffsetsTable>> entries_;  // sorted by name
  std::vector<const OffsetsTable*> byNumber_;                  // into entries_
};

}  // namespace zelvora::objectdb
