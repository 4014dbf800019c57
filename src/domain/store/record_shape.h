#pragma once

// What reading a record type's JSON takes, from its field description and
// its stored form: the keys its reader takes, the least an object of the
// type takes once stored (its static section: every property's slot and the
// hash code, and each enumeration's name) and the memory of one built object.

#include <algorithm>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/json_list_reader.h"
#include "core/record/field.h"
#include "domain/store/record_codec.h"
#include "platform/objectdb/stored_type.h"

namespace zelvora::store {

namespace detail {

// The memory of an embedded object beside the object: its shared block's
// counts, the allocator's overhead and its place in a list.
inline constexpr std::size_t kSharedObjectMemory = 48;

template <class E>
constexpr std::size_t longestName() {
  std::size_t n = 0;
  for (const std::string_view name : EnumTraits<E>::names) n = std::max(n, name.size());
  return n;
}

template <record::Record R, bool IsCollection>
JsonShape& shapeSlot() {
  static JsonShape shape;
  return shape;
}

inline std::mutex& shapeMutex() {
  static std::mutex m;
  return m;
}

// Fills R's shape and those of its embedded types once; a type embedded in
// itself points to its own shape.
template <record::Record R, bool IsCollection>
void fillShape() {
  JsonShape& shape = shapeSlot<R, IsCollection>();
  if (shape.builtSize != 0) return;
  shape.type = R::kClassName;
  shape.builtSize = sizeof(R) + (IsCollection ? 0 : kSharedObjectMemory);
  std::size_t stored = 2 + objectdb::slotWidth(objectdb::StoredType::Long);  // size and hashCode
  record::forEachField<R>([&](const auto& f) {
    using Member = typename std::remove_cvref_t<decltype(f)>::Member;
    constexpr record::Kind kind = record::KindOf<Member>::kind;
    if (isProperty<IsCollection>(f)) {
      stored += objectdb::slotWidth(storedTypeOf(kind));
      // An enumeration is stored as its name, its default's when the key is
      // missing: counted as the longest name.
      if constexpr (kind == record::Kind::Enumeration) {
        stored += 3 + longestName<typename record::KindOf<Member>::Value>();
      }
    }
    if (!f.inJson()) return;
    JsonShape::Key key{f.name};
    if constexpr (kind == record::Kind::Text) {
      key.value = JsonShape::Value::text;
    } else if constexpr (kind == record::Kind::Object || kind == record::Kind::ObjectList) {
      using E = typename record::KindOf<Member>::Element;
      key.value = kind == record::Kind::Object ? JsonShape::Value::object
                                               : JsonShape::Value::objectList;
      key.element = &shapeSlot<E, false>();
    } else if constexpr (kind == record::Kind::TextList) {
      key.value = JsonShape::Value::textList;
    } else if constexpr (kind == record::Kind::IntegerList) {
      key.value = JsonShape::Value::integerList;
    }
    shape.keys.push_back(key);
  });
  shape.storedSize = stored;
  shape.index();
  record::forEachField<R>([&](const auto& f) {
    using Member = typename std::remove_cvref_t<decltype(f)>::Member;
    constexpr record::Kind kind = record::KindOf<Member>::kind;
    if constexpr (kind == record::Kind::Object || kind == record::Kind::ObjectList) {
      if (f.inJson()) fillShape<typename record::KindOf<Member>::Element, false>();
    }
  });
}

}  // namespace detail

// The shape of the records of a collection of R.
template <record::Record R>
const JsonShape& recordShape() {
  std::lock_guard lock(detail::shapeMutex());
  detail::fillShape<R, true>();
  return detail::shapeSlot<R, true>();
}

}  // namespace zelvora::store
