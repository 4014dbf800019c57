#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelvora::objectdb {

class ObjectListView;

// Reads one stored object in place, over a view of exactly its bytes.
//
// Every slot, offset, length, count and list entry is checked against those
// bytes: a read that would reach outside them throws RangeError, a text that
// is not valid UTF-8 throws FormatError. A slot at or beyond the object's own
// static size reads as null, whatever its type. Embedded objects and list
// elements are read through views of the same bytes.
//
// A reader of bytes the database wrote itself (ownBytes) skips the UTF-8
// check of texts, which the writer stored sanitised; bounds are still checked.
// Bytes from anywhere else are read with the default, checked reader.
class RecordReader {
 public:
  // Throws RangeError for fewer than 2 bytes.
  explicit RecordReader(std::span<const std::byte> bytes);
  RecordReader(const void* data, std::size_t size)
      : RecordReader(std::span<const std::byte>(static_cast<const std::byte*>(data), size)) {}
  // A reader of an object the database stored itself.
  static RecordReader ownBytes(std::span<const std::byte> bytes) {
    RecordReader r(bytes);
    r.own_ = true;
    return r;
  }

  std::span<const std::byte> bytes() const { return bytes_; }
  std::uint32_t staticSize() const { return staticSize_; }

  // False when the slot lies at or beyond the static size (reads as null).
  bool hasSlot(std::uint32_t slot) const { return slot < staticSize_; }

  std::optional<bool> readBool(std::uint32_t slot) const;
  std::optional<std::int64_t> readLong(std::uint32_t slot) const;
  // The stored 64-bit value as it stands; the null marker for an absent slot.
  std::int64_t readLongRaw(std::uint32_t slot) const;
  // Microseconds since the epoch (UTC).
  std::optional<std::int64_t> readDateTime(std::uint32_t slot) const { return readLong(slot); }
  std::optional<double> readDouble(std::uint32_t slot) const;
  // The stored bool byte (0 for an absent slot).
  std::uint8_t readBoolByte(std::uint32_t slot) const;

  // Views into the stored bytes; valid UTF-8.
  std::optional<std::string_view> readStringView(std::uint32_t slot) const;
  std::optional<std::string> readString(std::uint32_t slot) const;
  // The stored bytes of a text, not checked for UTF-8.
  std::optional<std::string_view> readStringBytes(std::uint32_t slot) const;

  // A null element reads as the empty text.
  std::optional<std::vector<std::string>> readStringList(std::uint32_t slot) const;
  // Elements as stored: the null marker stays a value.
  std::optional<std::vector<std::int64_t>> readLongList(std::uint32_t slot) const;

  std::optional<RecordReader> readObject(std::uint32_t slot) const;
  std::optional<ObjectListView> readObjectList(std::uint32_t slot) const;

  // The stored 3-byte offset of a variable-size slot (0 when absent or null).
  std::uint32_t readOffset(std::uint32_t slot) const;

 private:
  friend class ObjectListView;
  // Checks that [at, at + width) lies in the bytes.
  void need(std::size_t at, std::size_t width) const;
  const std::byte* fixedSlot(std::uint32_t slot, std::uint32_t width) const;
  std::uint32_t read24(std::size_t at) const;
  // Offset of a dynamic value, checked to lie in the dynamic section; 0 for null.
  std::uint32_t dynamicOffset(std::uint32_t slot) const;

  // A reader over part of the same bytes, as trusted as this one.
  RecordReader sub(std::size_t at, std::size_t length) const {
    RecordReader r(bytes_.subspan(at, length));
    r.own_ = own_;
    return r;
  }

  std::span<const std::byte> bytes_;
  std::uint32_t staticSize_;
  bool own_ = false;
};

// The elements of a stored object list; a null element is given as nullopt.
class ObjectListView {
 public:
  std::size_t size() const { return count_; }

  // Calls f(index, std::optional<RecordReader>) for every element in order.
  template <class F>
  void forEach(F&& f) const {
    std::size_t entry = entries_;
    std::size_t at = entries_ + 3 * count_;
    for (std::size_t i = 0; i < count_; ++i, entry += 3) {
      const std::uint32_t e = owner_.read24(entry);
      if (e == 0) {
        f(i, std::optional<RecordReader>());
        continue;
      }
      const std::size_t length = e - 1;
      owner_.need(at, length);
      f(i, std::optional<RecordReader>(owner_.sub(at, length)));
      at += length;
    }
  }

 private:
  friend class RecordReader;
  ObjectListView(const RecordReader& owner, std::size_t entries, std::size_t count)
      : owner_(owner), entries_(entries), count_(count) {}

  RecordReader owner_;
  std::size_t entries_;
  std::size_t count_;
};

}  // namespace zelvora::objectdb
