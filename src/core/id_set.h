#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <vector>

namespace zelvora {

// A set of record ids in one open-addressed table of 8-byte slots, at most
// three quarters full: a report of 700,000 ids takes 8 MiB, where a node set
// takes some 28. Iterated in no particular order.
class IdSet {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::int64_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::int64_t*;
    using reference = const std::int64_t&;

    const_iterator() = default;
    reference operator*() const { return at_ == kEmptyPlace ? kEmpty : set_->slots_[at_]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      at_ = set_->nextFrom(at_ == kEmptyPlace ? 0 : at_ + 1);
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++*this;
      return was;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    friend class IdSet;
    const_iterator(const IdSet* set, std::size_t at) : set_(set), at_(at) {}
    const IdSet* set_ = nullptr;
    std::size_t at_ = 0;
  };

  IdSet() = default;
  IdSet(std::initializer_list<std::int64_t> ids) {
    for (const std::int64_t id : ids) insert(id);
  }

  // False when it was there already.
  bool insert(std::int64_t id) {
    if (id == kEmpty) {
      if (hasEmptyKey_) return false;
      hasEmptyKey_ = true;
      return true;
    }
    if ((count_ + 1) * 4 > slots_.size() * 3) grow();
    std::int64_t& slot = slots_[placeOf(id)];
    if (slot == id) return false;
    slot = id;
    ++count_;
    return true;
  }
  template <class It>
  void insert(It first, It last) {
    for (; first != last; ++first) insert(*first);
  }
  bool contains(std::int64_t id) const {
    if (id == kEmpty) return hasEmptyKey_;
    if (slots_.empty()) return false;
    return slots_[placeOf(id)] == id;
  }
  std::size_t size() const { return count_ + (hasEmptyKey_ ? 1 : 0); }
  bool empty() const { return size() == 0; }
  void clear() {
    slots_.clear();
    count_ = 0;
    hasEmptyKey_ = false;
  }

  const_iterator begin() const {
    return const_iterator(this, hasEmptyKey_ ? kEmptyPlace : nextFrom(0));
  }
  const_iterator end() const { return const_iterator(this, slots_.size()); }

  bool operator==(const IdSet& other) const {
    if (size() != other.size()) return false;
    for (const std::int64_t id : *this) {
      if (!other.contains(id)) return false;
    }
    return true;
  }

 private:
  // The one value a slot cannot hold is kept beside the table.
  static constexpr std::int64_t kEmpty = std::numeric_limits<std::int64_t>::min();
  static constexpr std::size_t kEmptyPlace = std::numeric_limits<std::size_t>::max();

  // The place of the slot holding `id`, or of the free one it would take.
  std::size_t placeOf(std::int64_t id) const {
    const std::size_t mask = slots_.size() - 1;
    // Ids often run in sequence: a multiplicative hash spreads them.
    std::size_t at = static_cast<std::size_t>((static_cast<std::uint64_t>(id) *
                                               0x9E3779B97F4A7C15ull) >> shift_) & mask;
    while (slots_[at] != kEmpty && slots_[at] != id) at = (at + 1) & mask;
    return at;
  }
  void grow() {
    std::vector<std::int64_t> old;
    old.swap(slots_);
    const std::size_t room = old.empty() ? 16 : old.size() * 2;
    slots_.assign(room, kEmpty);
    shift_ = 64;
    for (std::size_t n = room; n > 1; n >>= 1) --shift_;
    count_ = 0;
    for (const std::int64_t id : old) {
      if (id != kEmpty) {
        slots_[placeOf(id)] = id;
        ++count_;
      }
    }
  }
  std::size_t nextFrom(std::size_t at) const {
    while (at < slots_.size() && slots_[at] == kEmpty) ++at;
    return at;
  }

  std::vector<std::int64_t> slots_;
  std::size_t count_ = 0;  // ids in the table
  int shift_ = 64;
  bool hasEmptyKey_ = false;
};

}  // namespace zelvora
