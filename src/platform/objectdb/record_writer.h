#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/date_time.h"
#include "platform/objectdb/offsets_table.h"

namespace zelvora::objectdb {

// Writes one stored object into a caller-owned byte area, in place.
//
// Construction writes the static size and zeroes the static section; the
// dynamic position starts at the static size. Texts are encoded straight into
// the area, embedded objects and object-list elements through nested writers
// over the same area. Nothing is allocated.
//
// A value that would pass the format's limits throws LimitError; writing past
// the area (an estimate too small) or outside the static section throws
// ObjectDbError. Either way the caller must drop the whole write.
class RecordWriter {
 public:
  RecordWriter(std::byte* area, std::size_t capacity, std::uint32_t staticSize);
  RecordWriter(std::span<std::byte> area, std::uint32_t staticSize)
      : RecordWriter(area.data(), area.size(), staticSize) {}

  void writeBool(std::uint32_t slot, std::optional<bool> value);
  void writeLong(std::uint32_t slot, std::optional<std::int64_t> value);
  void writeDouble(std::uint32_t slot, std::optional<double> value);
  // Microseconds since the epoch (UTC).
  void writeDateTime(std::uint32_t slot, std::optional<std::int64_t> microseconds);
  void writeDateTime(std::uint32_t slot, const std::optional<DateTime>& value);
  void writeDateTime(std::uint32_t slot, std::nullopt_t) { writeLong(slot, std::nullopt); }

  // The null offset of a text, list or object slot.
  void writeNull(std::uint32_t slot);

  void writeString(std::uint32_t slot, std::string_view text);
  void writeString(std::uint32_t slot, const std::string& text) {
    writeString(slot, std::string_view(text));
  }
  void writeString(std::uint32_t slot, const char* text) {
    writeString(slot, std::string_view(text));
  }
  void writeString(std::uint32_t slot, const std::optional<std::string>& text);

  void writeStringList(std::uint32_t slot, std::span<const std::string> list);
  void writeStringList(std::uint32_t slot, const std::shared_ptr<std::vector<std::string>>& list);
  void writeLongList(std::uint32_t slot, std::span<const std::int64_t> list);
  void writeLongList(std::uint32_t slot, const std::shared_ptr<std::vector<std::int64_t>>& list);

  // Embedded object: object is pointer-like (shared_ptr, optional, raw pointer);
  // empty writes the null offset. serialize(const T&, RecordWriter&) writes it
  // with the nested writer, laid out by the embedded type's table.
  template <class Ptr, class F>
  void writeObject(std::uint32_t slot, const Ptr& object, const OffsetsTable& type, F&& serialize) {
    if (!object) {
      writeNull(slot);
      return;
    }
    RecordWriter nested = beginObject(slot, type.staticSize());
    serialize(*object, nested);
    endObject(slot, nested.length());
  }

  // Object list: elements is a range of pointer-like values, an empty one
  // stored as a null element.
  template <class Range, class F>
  void writeObjectList(std::uint32_t slot, const Range& elements, const OffsetsTable& type,
                       F&& serialize) {
    std::size_t entry = beginList(slot, std::size(elements), 3);
    for (const auto& element : elements) {
      if (!element) {
        put24(entry, 0);
      } else {
        RecordWriter nested = beginElement(type.staticSize());
        serialize(*element, nested);
        endElement(entry, nested.length());
      }
      entry += 3;
    }
  }
  // The same for a list held by shared_ptr (null writes the null offset).
  template <class Elem, class F>
  void writeObjectList(std::uint32_t slot, const std::shared_ptr<std::vector<Elem>>& list,
                       const OffsetsTable& type, F&& serialize) {
    if (!list) {
      writeNull(slot);
      return;
    }
    writeObjectList(slot, *list, type, std::forward<F>(serialize));
  }

  // The dynamic position: the length of the object written so far.
  std::size_t length() const { return pos_; }
  std::uint32_t staticSize() const { return staticSize_; }

 private:
  void checkSlot(std::uint32_t slot, std::uint32_t width) const;
  void reserve(std::size_t bytes) const;
  void advance(std::size_t bytes);
  void put24(std::size_t at, std::size_t value);
  std::size_t putText(std::size_t at, std::string_view text);
  RecordWriter beginObject(std::uint32_t slot, std::uint32_t staticSize);
  void endObject(std::uint32_t slot, std::size_t length);
  std::size_t beginList(std::uint32_t slot, std::size_t count, std::uint32_t width);
  RecordWriter beginElement(std::uint32_t staticSize);
  void endElement(std::size_t entry, std::size_t length);

  std::byte* base_;
  std::size_t capacity_;
  std::size_t pos_;
  std::uint32_t staticSize_;
};

}  // namespace zelvora::objectdb
