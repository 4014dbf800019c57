/*
 * Lays an object out as a static section of fixed slots followed by its variable-size values, one
 * after another. The slot of such a value holds a 3-byte offset from the object's own start, and
 * pos_ is where the next value goes. Embedded objects are written by a nested writer based further
 * along the same area. The outer pos_ stands still meanwhile, so the nested object must be ended
 * before the outer writer adds another value.
 */
#include "platform/objectdb/record_writer.h"

#include <cstring>
#include <string>

#include "platform/objectdb/object_db_error.h"
#include "platform/objectdb/stored_type.h"
#include "platform/objectdb/utf8_text.h"

namespace zelvora::objectdb {

namespace {

// Lowest byte first whatever the host's byte order: 0x010203 in 3 bytes becomes 03 02 01.
inline void putLe(std::byte* p, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = std::byte((v >> (8 * i)) & 0xFF);
}

[[noreturn]] void objectTooLarge() {
  throw LimitError("A stored object of 16777216 bytes or more cannot be written");
}

}  // namespace

RecordWriter::RecordWriter(std::byte* area, std::size_t capacity, std::uint32_t staticSize)
    : base_(area), capacity_(capacity), pos_(staticSize), staticSize_(staticSize) {
  if (staticSize > kMaxStaticSize) {
    throw LimitError("A static size of " + std::to_string(staticSize) +
                     " bytes passes the limit of 65535");
  }
  if (staticSize < 2) throw ObjectDbError("A static size below 2 bytes");
  // From here on pos_ <= capacity_ holds, which the subtractions in reserve and beginObject rely
  // on.
  if (staticSize > capacity) throw ObjectDbError("Stored object outgrew its size estimate");
  putLe(base_, staticSize, 2);
  // Zero reads as null in a bool or offset slot but as plain 0 in a long or double slot, so a null
  // number must be written explicitly.
  std::memset(base_ + 2, 0, staticSize - 2);
}

void RecordWriter::checkSlot(std::uint32_t slot, std::uint32_t width) const {
  if (slot < 2 || std::size_t(slot) + width > staticSize_) {
    throw ObjectDbError("Slot " + std::to_string(slot) + " lies outside the static section");
  }
}

void RecordWriter::reserve(std::size_t bytes) const {
  // Compared by subtraction, since pos_ + bytes could wrap for a huge size.
  if (bytes > capacity_ - pos_) throw ObjectDbError("Stored object outgrew its size estimate");
}

void RecordWriter::advance(std::size_t bytes) {
  pos_ += bytes;
  if (pos_ >= kMaxOffset) objectTooLarge();
}

void RecordWriter::put24(std::size_t at, std::size_t value) {
  if (value >= kMaxOffset) objectTooLarge();
  putLe(base_ + at, value, 3);
}

void RecordWriter::writeBool(std::uint32_t slot, std::optional<bool> value) {
  checkSlot(slot, 1);
  // 0 is null, 1 false, 2 true.
  base_[slot] = std::byte(value ? (*value ? 2 : 1) : 0);
}

void RecordWriter::writeLong(std::uint32_t slot, std::optional<std::int64_t> value) {
  checkSlot(slot, 8);
  putLe(base_ + slot, std::uint64_t(value ? *value : kNullLong), 8);
}

void RecordWriter::writeDouble(std::uint32_t slot, std::optional<double> value) {
  checkSlot(slot, 8);
  // The reader takes any NaN for null, so a NaN passed in reads back as an empty value.
  std::uint64_t bits = kNullDoubleBits;
  if (value) std::memcpy(&bits, &*value, 8);
  putLe(base_ + slot, bits, 8);
}

void RecordWriter::writeDateTime(std::uint32_t slot, std::optional<std::int64_t> microseconds) {
  writeLong(slot, microseconds);
}

void RecordWriter::writeDateTime(std::uint32_t slot, const std::optional<DateTime>& value) {
  writeLong(slot,
            value ? std::optional<std::int64_t>(value->microsecondsSinceEpoch()) : std::nullopt);
}

void RecordWriter::writeNull(std::uint32_t slot) {
  checkSlot(slot, 3);
  putLe(base_ + slot, 0, 3);
}

// Writes the sanitised text at `at`; returns its byte length.
std::size_t RecordWriter::putText(std::size_t at, std::string_view text) {
  // Valid text (nearly always) is checked once and copied as it stands.
  const bool valid = utf8::isValid(text);
  const std::size_t length = valid ? text.size() : utf8::sanitizedLength(text);
  if (length >= kMaxOffset) throw LimitError("A text of 16777216 bytes or more cannot be written");
  if (at + length > capacity_) throw ObjectDbError("Stored object outgrew its size estimate");
  if (!valid) {
    utf8::writeSanitized(text, reinterpret_cast<char*>(base_ + at));
  } else if (length) {
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    std::memcpy(base_ + at, text.data(), length);
  }
  return length;
}

void RecordWriter::writeString(std::uint32_t slot, std::string_view text) {
  checkSlot(slot, 3);
  reserve(3);
  // The text goes in before its length prefix because sanitising can change the byte length. With
  // pos_ at 10, "abc" lands at 13, the slot gets 10, the prefix 3, and pos_ becomes 16. An empty
  // text still has a non-zero offset, which keeps it apart from null.
  const std::size_t length = putText(pos_ + 3, text);
  put24(slot, pos_);
  put24(pos_, length);
  advance(3 + length);
}

void RecordWriter::writeString(std::uint32_t slot, const std::optional<std::string>& text) {
  if (text) {
    writeString(slot, std::string_view(*text));
  } else {
    writeNull(slot);
  }
}

std::size_t RecordWriter::beginList(std::uint32_t slot, std::size_t count, std::uint32_t width) {
  checkSlot(slot, 3);
  if (count >= kMaxOffset) {
    throw LimitError("A list of 16777216 elements or more cannot be written");
  }
  reserve(3 + std::size_t(width) * count);
  put24(slot, pos_);
  put24(pos_, count);
  const std::size_t first = pos_ + 3;
  // Steps over the whole entry table at once, so element bytes written at pos_ start right behind
  // it.
  advance(3 + std::size_t(width) * count);
  return first;
}

void RecordWriter::writeStringList(std::uint32_t slot, std::span<const std::string> list) {
  std::size_t entry = beginList(slot, list.size(), 3);
  for (const std::string& s : list) {
    const std::size_t length = putText(pos_, s);
    // Stored as length + 1, leaving 0 for a null element. For "ab" and "" in a list at 20, the
    // entries at 23 and 26 get 3 and 1, and pos_ goes from 29 to 31.
    put24(entry, length + 1);
    advance(length);
    entry += 3;
  }
}

void RecordWriter::writeStringList(std::uint32_t slot,
                                   const std::shared_ptr<std::vector<std::string>>& list) {
  if (list) {
    writeStringList(slot, std::span<const std::string>(*list));
  } else {
    writeNull(slot);
  }
}

void RecordWriter::writeLongList(std::uint32_t slot, std::span<const std::int64_t> list) {
  std::size_t at = beginList(slot, list.size(), 8);
  for (std::int64_t v : list) {
    putLe(base_ + at, std::uint64_t(v), 8);
    at += 8;
  }
}

void RecordWriter::writeLongList(std::uint32_t slot,
                                 const std::shared_ptr<std::vector<std::int64_t>>& list) {
  if (list) {
    writeLongList(slot, std::span<const std::int64_t>(*list));
  } else {
    writeNull(slot);
  }
}

RecordWriter RecordWriter::beginObject(std::uint32_t slot, std::uint32_t staticSize) {
  checkSlot(slot, 3);
  reserve(3);
  // Leaves 3 bytes for the length, which endObject fills in once it is known.
  return RecordWriter(base_ + pos_ + 3, capacity_ - pos_ - 3, staticSize);
}

void RecordWriter::endObject(std::uint32_t slot, std::size_t length) {
  put24(slot, pos_);
  put24(pos_, length);
  advance(3 + length);
}

RecordWriter RecordWriter::beginElement(std::uint32_t staticSize) {
  return RecordWriter(base_ + pos_, capacity_ - pos_, staticSize);
}

void RecordWriter::endElement(std::size_t entry, std::size_t length) {
  // An element has no length prefix of its own; its entry carries the size.
  put24(entry, length + 1);
  advance(length);
}

}  // namespace zelvora::objectdb
