#include "platform/objectdb/record_reader.h"

#include <cstring>
#include <string>

#include "platform/objectdb/object_db_error.h"
#include "platform/objectdb/stored_type.h"
#include "platform/objectdb/utf8_text.h"

namespace zelvora::objectdb {

namespace {

inline std::uint64_t getLe(const std::byte* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint64_t(p[i]) << (8 * i);
  return v;
}

[[noreturn]] void outOfRange() { throw RangeError("Stored object read out of range"); }

inline std::string_view checkedText(std::string_view s) {
  if (!utf8::isValid(s)) throw FormatError("Malformed UTF-8 in a stored text");
  return s;
}

}  // namespace

RecordReader::RecordReader(std::span<const std::byte> bytes) : bytes_(bytes) {
  if (bytes.size() < 2) throw RangeError("Stored object shorter than 2 bytes");
  staticSize_ = std::uint32_t(getLe(bytes.data(), 2));
}

void RecordReader::need(std::size_t at, std::size_t width) const {
  if (at > bytes_.size() || width > bytes_.size() - at) outOfRange();
}

// nullptr when the slot is absent; throws when it reaches outside the bytes or
// across the end of the static section.
const std::byte* RecordReader::fixedSlot(std::uint32_t slot, std::uint32_t width) const {
  if (slot >= staticSize_) return nullptr;
  if (slot < 2 || std::size_t(slot) + width > staticSize_) outOfRange();
  need(slot, width);
  return bytes_.data() + slot;
}

std::uint32_t RecordReader::read24(std::size_t at) const {
  need(at, 3);
  return std::uint32_t(getLe(bytes_.data() + at, 3));
}

std::uint32_t RecordReader::readOffset(std::uint32_t slot) const {
  const std::byte* p = fixedSlot(slot, 3);
  return p ? std::uint32_t(getLe(p, 3)) : 0;
}

std::uint32_t RecordReader::dynamicOffset(std::uint32_t slot) const {
  const std::uint32_t offset = readOffset(slot);
  if (offset != 0 && offset < staticSize_) outOfRange();
  return offset;
}

std::uint8_t RecordReader::readBoolByte(std::uint32_t slot) const {
  const std::byte* p = fixedSlot(slot, 1);
  return p ? std::uint8_t(*p) : 0;
}

std::optional<bool> RecordReader::readBool(std::uint32_t slot) const {
  switch (readBoolByte(slot)) {
    case 1:
      return false;
    case 2:
      return true;
    default:
      return std::nullopt;
  }
}

std::int64_t RecordReader::readLongRaw(std::uint32_t slot) const {
  const std::byte* p = fixedSlot(slot, 8);
  return p ? std::int64_t(getLe(p, 8)) : kNullLong;
}

std::optional<std::int64_t> RecordReader::readLong(std::uint32_t slot) const {
  const std::int64_t v = readLongRaw(slot);
  if (v == kNullLong) return std::nullopt;
  return v;
}

std::optional<double> RecordReader::readDouble(std::uint32_t slot) const {
  const std::byte* p = fixedSlot(slot, 8);
  if (!p) return std::nullopt;
  const std::uint64_t bits = getLe(p, 8);
  double d;
  std::memcpy(&d, &bits, 8);
  if (d != d) return std::nullopt;
  return d;
}

std::optional<std::string_view> RecordReader::readStringBytes(std::uint32_t slot) const {
  const std::uint32_t offset = dynamicOffset(slot);
  if (offset == 0) return std::nullopt;
  const std::uint32_t length = read24(offset);
  need(std::size_t(offset) + 3, length);
  return std::string_view(reinterpret_cast<const char*>(bytes_.data()) + offset + 3, length);
}

std::optional<std::string_view> RecordReader::readStringView(std::uint32_t slot) const {
  auto s = readStringBytes(slot);
  if (s && !own_) checkedText(*s);
  return s;
}

std::optional<std::string> RecordReader::readString(std::uint32_t slot) const {
  auto s = readStringView(slot);
  if (!s) return std::nullopt;
  return std::string(*s);
}

std::optional<std::vector<std::string>> RecordReader::readStringList(std::uint32_t slot) const {
  const std::uint32_t offset = dynamicOffset(slot);
  if (offset == 0) return std::nullopt;
  const std::size_t count = read24(offset);
  const std::size_t entries = std::size_t(offset) + 3;
  need(entries, 3 * count);
  std::size_t at = entries + 3 * count;
  std::vector<std::string> list;
  list.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t e = read24(entries + 3 * i);
    if (e == 0) {
      list.emplace_back();
      continue;
    }
    const std::size_t length = e - 1;
    need(at, length);
    const std::string_view text(reinterpret_cast<const char*>(bytes_.data()) + at, length);
    list.emplace_back(own_ ? text : checkedText(text));
    at += length;
  }
  return list;
}

std::optional<std::vector<std::int64_t>> RecordReader::readLongList(std::uint32_t slot) const {
  const std::uint32_t offset = dynamicOffset(slot);
  if (offset == 0) return std::nullopt;
  const std::size_t count = read24(offset);
  const std::size_t first = std::size_t(offset) + 3;
  need(first, 8 * count);
  std::vector<std::int64_t> list(count);
  for (std::size_t i = 0; i < count; ++i)
    list[i] = std::int64_t(getLe(bytes_.data() + first + 8 * i, 8));
  return list;
}

std::optional<RecordReader> RecordReader::readObject(std::uint32_t slot) const {
  const std::uint32_t offset = dynamicOffset(slot);
  if (offset == 0) return std::nullopt;
  const std::uint32_t length = read24(offset);
  need(std::size_t(offset) + 3, length);
  return sub(std::size_t(offset) + 3, length);
}

std::optional<ObjectListView> RecordReader::readObjectList(std::uint32_t slot) const {
  const std::uint32_t offset = dynamicOffset(slot);
  if (offset == 0) return std::nullopt;
  const std::size_t count = read24(offset);
  const std::size_t entries = std::size_t(offset) + 3;
  need(entries, 3 * count);
  return ObjectListView(*this, entries, count);
}

}  // namespace zelvora::objectdb
