#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objectdb/stored_type.h"

// The reader's small reads are inlined into the codecs, whatever their size.
#define ZELVORA_READER_INLINE [[gnu::always_inline]] inline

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
//
// The fixed-size reads take a template flag, Checked: false skips the slot's
// bounds check, for a caller that has made sure, once for the whole object
// (coversStatic), that every slot it reads lies in the static section.
class RecordReader {
 public:
  // Throws RangeError for fewer than 2 bytes, and for a static size below
  // the 2 bytes that hold it (no writer gives one).
  explicit RecordReader(std::span<const std::byte> bytes) : bytes_(bytes) {
    if (bytes.size() < 2) tooShort();
    staticSize_ = std::uint32_t(getLe(bytes.data(), 2));
    if (staticSize_ < 2) tooShort();
    fixedEnd_ = staticSize_ < bytes.size() ? staticSize_ : std::uint32_t(bytes.size());
  }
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
  // True when a static section of `size` bytes lies whole in this object's
  // static section and bytes: any slot from 2 up whose value ends within
  // `size` then reads unchecked.
  bool coversStatic(std::uint32_t size) const { return size <= fixedEnd_; }

  template <bool Checked = true>
  ZELVORA_READER_INLINE std::optional<bool> readBool(std::uint32_t slot) const {
    const std::uint8_t b = readBoolByte<Checked>(slot);
    if (b != 1 && b != 2) return std::nullopt;
    return std::optional<bool>(std::in_place, b == 2);
  }
  template <bool Checked = true>
  ZELVORA_READER_INLINE std::optional<std::int64_t> readLong(std::uint32_t slot) const {
    const std::int64_t v = readLongRaw<Checked>(slot);
    if (v == kNullLong) return std::nullopt;
    return v;
  }
  // The stored 64-bit value as it stands; the null marker for an absent slot.
  template <bool Checked = true>
  ZELVORA_READER_INLINE std::int64_t readLongRaw(std::uint32_t slot) const {
    if constexpr (!Checked) return std::int64_t(getLe(bytes_.data() + slot, 8));
    const std::byte* p = fixedSlot(slot, 8);
    return p ? std::int64_t(getLe(p, 8)) : kNullLong;
  }
  // Microseconds since the epoch (UTC).
  ZELVORA_READER_INLINE std::optional<std::int64_t> readDateTime(std::uint32_t slot) const { return readLong(slot); }
  template <bool Checked = true>
  ZELVORA_READER_INLINE std::optional<double> readDouble(std::uint32_t slot) const {
    const std::byte* p = Checked ? fixedSlot(slot, 8) : bytes_.data() + slot;
    if (!p) return std::nullopt;
    const std::uint64_t bits = getLe(p, 8);
    double d;
    std::memcpy(&d, &bits, 8);
    if (d != d) return std::nullopt;
    return d;
  }
  // The stored bool byte (0 for an absent slot).
  template <bool Checked = true>
  ZELVORA_READER_INLINE std::uint8_t readBoolByte(std::uint32_t slot) const {
    if constexpr (!Checked) return std::uint8_t(bytes_[slot]);
    const std::byte* p = fixedSlot(slot, 1);
    return p ? std::uint8_t(*p) : 0;
  }

  // Views into the stored bytes; valid UTF-8.
  template <bool Checked = true>
  ZELVORA_READER_INLINE std::optional<std::string_view> readStringView(std::uint32_t slot) const {
    auto s = readStringBytes<Checked>(slot);
    if (s && !own_) checkText(*s);
    return s;
  }
  std::optional<std::string> readString(std::uint32_t slot) const {
    auto s = readStringView(slot);
    if (!s) return std::nullopt;
    return std::string(*s);
  }
  // The stored bytes of a text, not checked for UTF-8.
  template <bool Checked = true>
  ZELVORA_READER_INLINE std::optional<std::string_view> readStringBytes(std::uint32_t slot) const {
    const std::uint32_t offset = dynamicOffset<Checked>(slot);
    if (offset == 0) return std::nullopt;
    const std::uint32_t length = read24(offset);
    need(std::size_t(offset) + 3, length);
    noteValue(offset, std::size_t(offset) + 3 + length);
    return std::string_view(reinterpret_cast<const char*>(bytes_.data()) + offset + 3, length);
  }

  // A null element reads as the empty text.
  std::optional<std::vector<std::string>> readStringList(std::uint32_t slot) const;
  // Elements as stored: the null marker stays a value.
  std::optional<std::vector<std::int64_t>> readLongList(std::uint32_t slot) const;

  template <bool Checked = true>
  ZELVORA_READER_INLINE std::optional<RecordReader> readObject(std::uint32_t slot) const {
    const std::uint32_t offset = dynamicOffset<Checked>(slot);
    if (offset == 0) return std::nullopt;
    const std::uint32_t length = read24(offset);
    need(std::size_t(offset) + 3, length);
    noteValue(offset, std::size_t(offset) + 3 + length);
    return sub(std::size_t(offset) + 3, length);
  }
  std::optional<ObjectListView> readObjectList(std::uint32_t slot) const;

  // A variable-size property: its slot and stored type.
  struct DynamicSlot {
    std::uint32_t slot;
    StoredType type;
  };
  // Throws RangeError when two values of these slots share bytes without
  // being the same bytes: a writer lays each value after the one before, so
  // an offset or a length changed since points into another value. Read the
  // slots first: this one trusts what those reads checked.
  void checkDisjoint(std::span<const DynamicSlot> values) const;
  // Whether a text, list or embedded object read began before the end of the
  // one read before it (of an object list, before the end of its entries):
  // read in slot order, a writer's values never do, so checkDisjoint need
  // only look at an object where this holds.
  bool readOutOfOrder() const { return outOfOrder_; }

  // The stored 3-byte offset of a variable-size slot (0 when absent or null).
  template <bool Checked = true>
  ZELVORA_READER_INLINE std::uint32_t readOffset(std::uint32_t slot) const {
    if constexpr (!Checked) return std::uint32_t(getLe(bytes_.data() + slot, 3));
    const std::byte* p = fixedSlot(slot, 3);
    return p ? std::uint32_t(getLe(p, 3)) : 0;
  }

 private:
  friend class ObjectListView;
  // Little-endian value of 2, 3 or 8 bytes at p, read as whole words.
  ZELVORA_READER_INLINE static std::uint64_t getLe(const std::byte* p, int bytes) {
    if constexpr (std::endian::native == std::endian::little) {
      if (bytes == 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
      }
      if (bytes == 2 || bytes == 3) {
        std::uint16_t low;
        std::memcpy(&low, p, 2);
        return bytes == 2 ? low : low | std::uint64_t(p[2]) << 16;
      }
    }
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t(p[i]) << (8 * i);
    return v;
  }
  [[noreturn]] static void tooShort();
  [[noreturn]] static void outOfRange();
  // Throws FormatError when the text is not valid UTF-8.
  static void checkText(std::string_view text);

  // Checks that [at, at + width) lies in the bytes.
  ZELVORA_READER_INLINE void need(std::size_t at, std::size_t width) const {
    if (at > bytes_.size() || width > bytes_.size() - at) outOfRange();
  }
  // nullptr when the slot is absent; throws when it reaches outside the bytes
  // or across the end of the static section.
  ZELVORA_READER_INLINE const std::byte* fixedSlot(std::uint32_t slot, std::uint32_t width) const {
    if (slot >= staticSize_) return nullptr;
    if (slot < 2 || std::size_t(slot) + width > fixedEnd_) outOfRange();
    return bytes_.data() + slot;
  }
  ZELVORA_READER_INLINE std::uint32_t read24(std::size_t at) const {
    need(at, 3);
    return std::uint32_t(getLe(bytes_.data() + at, 3));
  }
  // Offset of a dynamic value, checked to lie in the dynamic section; 0 for null.
  template <bool Checked = true>
  ZELVORA_READER_INLINE std::uint32_t dynamicOffset(std::uint32_t slot) const {
    const std::uint32_t offset = readOffset<Checked>(slot);
    if (offset != 0 && offset < staticSize_) outOfRange();
    return offset;
  }

  // Notes the bytes of a value read (see readOutOfOrder).
  ZELVORA_READER_INLINE void noteValue(std::size_t start, std::size_t end) const {
    if (start < lastEnd_) outOfOrder_ = true;
    lastEnd_ = end;
  }

  // A reader over part of the same bytes, as trusted as this one.
  RecordReader sub(std::size_t at, std::size_t length) const {
    RecordReader r(bytes_.subspan(at, length));
    r.own_ = own_;
    return r;
  }

  std::span<const std::byte> bytes_;
  std::uint32_t staticSize_;
  // The end of the static section within the bytes: min(static size, length).
  std::uint32_t fixedEnd_;
  bool own_ = false;
  mutable bool outOfOrder_ = false;
  mutable std::size_t lastEnd_ = 0;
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
