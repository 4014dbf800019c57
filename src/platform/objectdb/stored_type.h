#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

namespace zelvora::objectdb {

// The value kinds a stored object holds.
enum class StoredType : std::uint8_t {
  Bool,
  Long,
  Double,
  DateTime,
  String,
  Object,
  StringList,
  LongList,
  ObjectList,
};

// Null marker of long and dateTime slots; also the auto-increment object id.
inline constexpr std::int64_t kNullLong = std::numeric_limits<std::int64_t>::min();
inline constexpr std::int64_t kAutoIncrement = kNullLong;
// Bit pattern of the NaN written for a null double (stored bytes 00 .. 00 F8 FF).
inline constexpr std::uint64_t kNullDoubleBits = 0xFFF8000000000000ULL;
// Offsets, lengths and counts are 24-bit: every one stays below this.
inline constexpr std::uint32_t kMaxOffset = 1u << 24;
inline constexpr std::uint32_t kMaxStaticSize = 65535;

// Bytes taken in the static section.
constexpr std::uint32_t slotWidth(StoredType t) {
  switch (t) {
    case StoredType::Bool:
      return 1;
    case StoredType::Long:
    case StoredType::Double:
    case StoredType::DateTime:
      return 8;
    default:
      return 3;
  }
}

constexpr std::string_view storedTypeName(StoredType t) {
  switch (t) {
    case StoredType::Bool:
      return "bool";
    case StoredType::Long:
      return "long";
    case StoredType::Double:
      return "double";
    case StoredType::DateTime:
      return "dateTime";
    case StoredType::String:
      return "string";
    case StoredType::Object:
      return "object";
    case StoredType::StringList:
      return "stringList";
    case StoredType::LongList:
      return "longList";
    case StoredType::ObjectList:
      return "objectList";
  }
  return "?";
}

}  // namespace zelvora::objectdb
