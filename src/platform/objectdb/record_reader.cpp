/*
 * Reads lists out of a stored object's bytes and checks that its values do not overlap. A slot
 * leads to an offset, 0 for null, where a 3-byte count stands before the contents. need() checks a
 * range before it is read, and noteValue() is told the extent of a list that was found.
 */
#include "platform/objectdb/record_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/objectdb/object_db_error.h"
#include "platform/objectdb/stored_type.h"
#include "platform/objectdb/utf8_text.h"

namespace zelvora::objectdb {

namespace {

inline std::string_view checkedText(std::string_view s) {
  if (!utf8::isValid(s)) throw FormatError("Malformed UTF-8 in a stored text");
  return s;
}

}  // namespace

void RecordReader::tooShort() {
  throw RangeError("Stored object shorter than its 2-byte header");
}

void RecordReader::outOfRange() { throw RangeError("Stored object read out of range"); }

void RecordReader::checkText(std::string_view text) { checkedText(text); }

// Works out the bytes that each value takes, from its offset to its end, and compares neighbours.
// Null values take none.
void RecordReader::checkDisjoint(std::span<const DynamicSlot> values) const {
  struct Extent {
    std::size_t start, end;
  };
  // On the stack for the types there are; a longer list on the heap.
  constexpr std::size_t kLocal = 48;
  Extent local[kLocal];
  std::vector<Extent> more(values.size() > kLocal ? values.size() : 0);
  Extent* const extents = more.empty() ? local : more.data();
  std::size_t n = 0;
  for (const DynamicSlot& s : values) {
    const std::uint32_t offset = dynamicOffset(s.slot);
    if (offset == 0) continue;
    const std::size_t count = read24(offset);
    // The 3 bytes of the count come first: a text of 5 bytes at offset 20 takes 20 up to 28, a
    // list of two longs there 20 up to 39.
    std::size_t size = 3;
    switch (s.type) {
      case StoredType::String:
      case StoredType::Object:
        size += count;
        break;
      case StoredType::LongList:
        size += 8 * count;
        break;
      default:  // lists of texts and objects: entries, then the elements
        need(std::size_t(offset) + 3, 3 * count);
        size += 3 * count;
        for (std::size_t i = 0; i < count; ++i) {
          const std::uint32_t e = read24(std::size_t(offset) + 3 + 3 * i);
          // An entry is the length plus one, and 0 is null. Entries 4, 0 and 1 add 3, 0 and 0
          // bytes, so that list takes 3 + 9 + 3 = 15.
          if (e != 0) size += e - 1;
        }
        break;
    }
    extents[n++] = {offset, std::size_t(offset) + size};
  }
  // As a writer lays them: each after the one before.
  bool inOrder = true;
  for (std::size_t i = 1; i < n && inOrder; ++i) inOrder = extents[i].start >= extents[i - 1].end;
  if (inOrder) return;
  std::sort(extents, extents + n,
            [](const Extent& a, const Extent& b) { return a.start < b.start; });
  for (std::size_t i = 1; i < n; ++i) {
    const Extent& before = extents[i - 1];
    const Extent& e = extents[i];
    // Two slots may share one value, so equal extents pass: 20 to 28 twice is accepted, 20 to 28
    // with 24 to 30 throws. Once sorted, neighbours are enough, as the ends can then only grow.
    if (e.start < before.end && !(e.start == before.start && e.end == before.end)) {
      throw RangeError("Stored object's values overlap");
    }
  }
}

std::optional<std::vector<std::string>> RecordReader::readStringList(std::uint32_t slot) const {
  const std::uint32_t offset = dynamicOffset(slot);
  if (offset == 0) return std::nullopt;
  const std::size_t count = read24(offset);
  const std::size_t entries = std::size_t(offset) + 3;
  // Checked before the reserve, so a damaged count cannot ask for more memory than the object's
  // size accounts for.
  need(entries, 3 * count);
  std::size_t at = entries + 3 * count;
  std::vector<std::string> list;
  list.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t e = read24(entries + 3 * i);
    // A null element becomes an empty string, just as an entry of 1 does; the list does not keep
    // them apart.
    if (e == 0) {
      list.emplace_back();
      continue;
    }
    const std::size_t length = e - 1;
    need(at, length);
    const std::string_view text(reinterpret_cast<const char*>(bytes_.data()) + at, length);
    // Texts in the program's own bytes skip the UTF-8 check.
    list.emplace_back(own_ ? text : checkedText(text));
    at += length;
  }
  noteValue(offset, at);
  return list;
}

std::optional<std::vector<std::int64_t>> RecordReader::readLongList(std::uint32_t slot) const {
  const std::uint32_t offset = dynamicOffset(slot);
  if (offset == 0) return std::nullopt;
  const std::size_t count = read24(offset);
  const std::size_t first = std::size_t(offset) + 3;
  need(first, 8 * count);
  noteValue(offset, first + 8 * count);
  std::vector<std::int64_t> list(count);
  for (std::size_t i = 0; i < count; ++i)
    list[i] = std::int64_t(getLe(bytes_.data() + first + 8 * i, 8));
  return list;
}

std::optional<ObjectListView> RecordReader::readObjectList(std::uint32_t slot) const {
  const std::uint32_t offset = dynamicOffset(slot);
  if (offset == 0) return std::nullopt;
  const std::size_t count = read24(offset);
  const std::size_t entries = std::size_t(offset) + 3;
  need(entries, 3 * count);
  // Only the count and the entries are noted: the elements' lengths have not been added up here.
  noteValue(offset, entries + 3 * count);
  return ObjectListView(*this, entries, count);
}

}  // namespace zelvora::objectdb
