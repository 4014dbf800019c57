#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objectdb/schema.h"
#include "platform/objectdb/stored_type.h"

namespace zelvora::objectdb {

// The persisted slot layout of one stored type. Slots are only ever
// appended: a new property, or one whose type changed, gets a slot at the end
// of the static section, so objects written with an older layout keep their
// meaning (their static size ends before the new slots, which read as null).
class TypeLayout {
 public:
  // Throws ObjectDbError for malformed bytes; empty bytes give an empty layout.
  static TypeLayout decode(std::string_view bytes);
  std::string encode() const;

  // The slot of each property, in the order given, appending what is new.
  // Throws LimitError when the static size would pass 65535.
  std::vector<std::uint32_t> assign(const std::vector<PropertySchema>& properties,
                                    std::string_view typeName);
  // Mends one bit of a stored field against the properties: a field whose type is one bit off
  // from that of the property of its name, or whose name is one bit off from that of a property
  // the layout lacks (of its type, and no other field's name is so near). A field renamed or
  // retyped by a program is never so near: its slot would read as another type or name. Whether
  // it mended; the layout is then to be stored again.
  bool mendOneBit(const std::vector<PropertySchema>& properties);
  std::uint32_t staticSize() const { return staticSize_; }
  bool changed() const { return changed_; }

 private:
  struct Entry {
    std::string name;
    StoredType type;
    std::uint32_t slot;
    bool retired;
  };
  std::vector<Entry> entries_;
  std::uint32_t staticSize_ = 2;
  bool changed_ = false;
};

// Whether two names of one length differ by exactly one bit.
bool oneBitApart(std::string_view a, std::string_view b);

}  // namespace zelvora::objectdb
