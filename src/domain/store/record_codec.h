#pragma once

// The stored codec of a record type, derived from its field description:
// properties are the stored fields (a collection's `id` is the object key,
// an embedded type's `id` an ordinary property) plus `hashCode`, numbered in
// the order of their names.

#include <algorithm>
#include <any>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/record/field.h"
#include "core/record/record_ops.h"
#include "platform/objectdb/collection_codec.h"
#include "platform/objectdb/decode_arena.h"
#include "platform/objectdb/schema.h"
#include "platform/objectdb/utf8_text.h"

namespace zelvora::store {

// Per-type departures of the stored form; specialise beside a collection's
// schema when its reading differs from the common rules.
template <class R>
struct StoreRules {
  // Called on every record the stored reader builds.
  static void afterRead(R&) {}
};

namespace detail {

using objectdb::EmbeddedOffsets;
using objectdb::OffsetsTable;
using objectdb::RecordReader;
using objectdb::RecordWriter;
using objectdb::StoredType;
using record::Kind;

template <bool IsCollection, class F>
constexpr bool isProperty(const F& f) {
  return f.stored() && !(IsCollection && f.name == "id");
}

// Whether the hash code of a record read back from its stored form differs from the one its
// writer took by bit 0 at most: every field it hashes is stored, and no list of objects mixes
// the zone flags of their dates (which the stored form does not keep, and a date's hash takes
// by XOR in bit 0) into other bits.
template <record::Record R>
constexpr bool hashReadsBack() {
  bool back = true;
  record::forEachField<R>([&](const auto& f) {
    using Member = typename std::remove_cvref_t<decltype(f)>::Member;
    constexpr record::Kind kind = record::KindOf<Member>::kind;
    if (f.inJson() && !f.stored()) back = false;
    if constexpr (kind == record::Kind::ObjectList) {
      back = false;
    } else if constexpr (kind == record::Kind::Object) {
      back = back && hashReadsBack<typename record::KindOf<Member>::Element>();
    }
  });
  return back;
}

template <record::Record R, bool IsCollection>
constexpr std::size_t propertyCount() {
  std::size_t n = 1;  // hashCode
  record::forEachField<R>([&](const auto& f) {
    if (isProperty<IsCollection>(f)) ++n;
  });
  return n;
}

struct PropertyRef {
  std::string_view name;
  int field = -1;  // index in the description; -1 for hashCode
};

// Properties in id order.
template <record::Record R, bool IsCollection>
constexpr auto properties() {
  std::array<PropertyRef, propertyCount<R, IsCollection>()> out{};
  std::size_t k = 0;
  int i = 0;
  record::forEachField<R>([&](const auto& f) {
    if (isProperty<IsCollection>(f)) out[k++] = PropertyRef{f.name, i};
    ++i;
  });
  out[k] = PropertyRef{"hashCode", -1};
  std::sort(out.begin(), out.end(),
            [](const PropertyRef& a, const PropertyRef& b) { return a.name < b.name; });
  return out;
}

constexpr StoredType storedTypeOf(Kind kind) {
  switch (kind) {
    case Kind::Integer:
      return StoredType::Long;
    case Kind::Decimal:
      return StoredType::Double;
    case Kind::Boolean:
      return StoredType::Bool;
    case Kind::DateTime:
      return StoredType::DateTime;
    case Kind::Object:
      return StoredType::Object;
    case Kind::ObjectList:
      return StoredType::ObjectList;
    case Kind::TextList:
      return StoredType::StringList;
    case Kind::IntegerList:
      return StoredType::LongList;
    case Kind::Text:
    case Kind::Enumeration:
      return StoredType::String;
  }
  return StoredType::String;
}

// A text, list or embedded object: a value in the dynamic section.
constexpr bool isDynamic(StoredType t) {
  return t != StoredType::Bool && t != StoredType::Long && t != StoredType::Double &&
         t != StoredType::DateTime;
}

template <record::Record E>
struct EmbeddedCodecOf;

// The table of embedded type E, found by E's number (resolved once) rather than its name.
template <record::Record E>
const OffsetsTable& embeddedTable(const EmbeddedOffsets& eo) {
  static const std::size_t number = EmbeddedOffsets::typeNumber(E::kClassName);
  return eo.byNumber(number, E::kClassName);
}

inline std::int64_t textEstimate(std::string_view text) {
  return 3 + 3 * static_cast<std::int64_t>(objectdb::utf8::utf16Length(text));
}

// Codec steps of field I of R.
template <record::Record R, std::size_t I>
struct FieldCodec {
  static constexpr const auto& field = record::kFields<R>.template get<I>();
  using Member = typename std::remove_cvref_t<decltype(field)>::Member;
  static constexpr Kind kind = record::KindOf<Member>::kind;

  static std::int64_t estimate(const R& r, const EmbeddedOffsets& eo) {
    const Member& v = r.*(field.member);
    if (record::isEmpty(v)) return 0;
    if constexpr (kind == Kind::Text) {
      return textEstimate(*v);
    } else if constexpr (kind == Kind::Enumeration) {
      return 3 + 3 * static_cast<std::int64_t>(enumName(*v).size());
    } else if constexpr (kind == Kind::TextList) {
      std::int64_t n = 3 + 3 * static_cast<std::int64_t>(v->size());
      for (const auto& s : *v) n += textEstimate(s) - 3;
      return n;
    } else if constexpr (kind == Kind::IntegerList) {
      return 3 + 8 * static_cast<std::int64_t>(v->size());
    } else if constexpr (kind == Kind::Object) {
      using E = typename record::KindOf<Member>::Element;
      return 3 + EmbeddedCodecOf<E>::estimateSize(*v, embeddedTable<E>(eo), eo);
    } else if constexpr (kind == Kind::ObjectList) {
      using E = typename record::KindOf<Member>::Element;
      std::int64_t n = 3 + 3 * static_cast<std::int64_t>(v->size());
      const OffsetsTable& table = embeddedTable<E>(eo);
      for (const auto& e : *v) {
        if (e) n += EmbeddedCodecOf<E>::estimateSize(*e, table, eo);
      }
      return n;
    } else {
      return 0;  // fixed-size values live in the static section
    }
  }

  static void write(const R& r, RecordWriter& w, std::uint32_t slot, const EmbeddedOffsets& eo) {
    const Member& v = r.*(field.member);
    if constexpr (kind == Kind::Integer) {
      w.writeLong(slot, v);
    } else if constexpr (kind == Kind::Decimal) {
      w.writeDouble(slot, v);
    } else if constexpr (kind == Kind::Boolean) {
      w.writeBool(slot, v);
    } else if constexpr (kind == Kind::DateTime) {
      w.writeDateTime(slot, v);
    } else if constexpr (kind == Kind::Text) {
      w.writeString(slot, v);
    } else if constexpr (kind == Kind::Enumeration) {
      if (v) {
        w.writeString(slot, enumName(*v));
      } else {
        w.writeNull(slot);
      }
    } else if constexpr (kind == Kind::TextList) {
      w.writeStringList(slot, v);
    } else if constexpr (kind == Kind::IntegerList) {
      w.writeLongList(slot, v);
    } else {
      using E = typename record::KindOf<Member>::Element;
      const OffsetsTable& table = embeddedTable<E>(eo);
      auto serialize = [&](const E& e, RecordWriter& nested) {
        EmbeddedCodecOf<E>::serialize(e, nested, table, eo);
      };
      if constexpr (kind == Kind::Object) {
        w.writeObject(slot, v, table, serialize);
      } else {
        w.writeObjectList(slot, v, table, serialize);
      }
    }
  }

  // Fixed-size values live in the static section.
  static constexpr bool kFixed = kind == Kind::Integer || kind == Kind::Decimal ||
                                 kind == Kind::Boolean || kind == Kind::DateTime;

  // Whether the stored slot holds the value write would store for r (texts
  // byte for byte: stored texts are valid UTF-8). Static slots are read
  // unchecked: the caller has made sure they lie in the static section.
  static bool storedAs(const R& r, const RecordReader& rd, std::uint32_t slot,
                       const EmbeddedOffsets& eo) {
    const Member& v = r.*(field.member);
    if constexpr (kind == Kind::Integer) {
      const std::optional<std::int64_t> value = v;
      return rd.readLongRaw<false>(slot) == value.value_or(objectdb::kNullLong);
    } else if constexpr (kind == Kind::Decimal) {
      const std::optional<double> value = v;
      std::uint64_t bits = objectdb::kNullDoubleBits;
      if (value) std::memcpy(&bits, &*value, 8);
      return std::uint64_t(rd.readLongRaw<false>(slot)) == bits;
    } else if constexpr (kind == Kind::Boolean) {
      const std::optional<bool> value = v;
      return rd.readBoolByte<false>(slot) == (value ? (*value ? 2 : 1) : 0);
    } else if constexpr (kind == Kind::DateTime) {
      return rd.readLongRaw<false>(slot) ==
             (v ? v->microsecondsSinceEpoch() : objectdb::kNullLong);
    } else if constexpr (kind == Kind::Text || kind == Kind::Enumeration) {
      const auto stored = rd.readStringBytes<false>(slot);
      if (!v) return !stored;
      if constexpr (kind == Kind::Text) {
        return stored && *stored == std::string_view(*v);
      } else {
        return stored && *stored == std::string_view(enumName(*v));
      }
    } else if constexpr (kind == Kind::TextList) {
      const auto stored = rd.readStringList(slot);
      return v ? stored && *stored == *v : !stored;
    } else if constexpr (kind == Kind::IntegerList) {
      const auto stored = rd.readLongList(slot);
      return v ? stored && *stored == *v : !stored;
    } else if constexpr (kind == Kind::Object) {
      using E = typename record::KindOf<Member>::Element;
      const auto nested = rd.readObject<false>(slot);
      if (!v) return !nested;
      return nested && EmbeddedCodecOf<E>::storedAs(*v, *nested, embeddedTable<E>(eo), eo);
    } else {
      using E = typename record::KindOf<Member>::Element;
      const auto view = rd.readObjectList(slot);
      if (!v) return !view;
      if (!view || view->size() != v->size()) return false;
      const OffsetsTable& table = embeddedTable<E>(eo);
      bool same = true;
      view->forEach([&](std::size_t i, const std::optional<RecordReader>& element) {
        if (!same) return;
        const auto& e = (*v)[i];
        same = e ? element && EmbeddedCodecOf<E>::storedAs(*e, *element, table, eo) : !element;
      });
      return same;
    }
  }

  static Member read(const RecordReader& rd, std::uint32_t slot, const EmbeddedOffsets& eo) {
    Member m{};
    readMember(m, rd, slot, eo);
    return m;
  }

  // Sets the member from the stored slot (null when the slot is absent or
  // null). Checked false: the caller knows the slot lies in the static section.
  template <bool Checked = true>
  static void readMember(Member& m, const RecordReader& rd, std::uint32_t slot,
                         const EmbeddedOffsets& eo) {
    if constexpr (kind == Kind::Integer) {
      m = rd.readLong<Checked>(slot);
    } else if constexpr (kind == Kind::Decimal) {
      m = rd.readDouble<Checked>(slot);
    } else if constexpr (kind == Kind::Boolean) {
      m = rd.readBool<Checked>(slot);
    } else if constexpr (kind == Kind::DateTime) {
      const std::int64_t us = rd.readLongRaw<Checked>(slot);
      if (us == objectdb::kNullLong) {
        m.reset();
      } else {
        m = DateTime::fromMicrosecondsSinceEpoch(us, false);
      }
    } else if constexpr (kind == Kind::Text) {
      // Built once at its final size, straight from the stored bytes.
      if (const auto text = rd.readStringView<Checked>(slot)) {
        m.emplace(*text);
      } else {
        m.reset();
      }
    } else if constexpr (kind == Kind::Enumeration) {
      using En = typename record::KindOf<Member>::Value;
      const auto name = rd.readStringView<Checked>(slot);
      m = name ? enumFromName<En>(*name) : std::nullopt;
    } else if constexpr (kind == Kind::TextList) {
      auto list = rd.readStringList(slot);
      m = list ? objectdb::makeDecodedFrom<std::vector<std::string>>(std::move(*list)) : nullptr;
    } else if constexpr (kind == Kind::IntegerList) {
      auto list = rd.readLongList(slot);
      m = list ? objectdb::makeDecodedFrom<std::vector<std::int64_t>>(std::move(*list)) : nullptr;
    } else if constexpr (kind == Kind::Object) {
      using E = typename record::KindOf<Member>::Element;
      const auto nested = rd.readObject<Checked>(slot);
      if (!nested) {
        m = nullptr;
        return;
      }
      auto e = objectdb::makeDecoded<E>();
      EmbeddedCodecOf<E>::deserializeInto(*e, 0, *nested, embeddedTable<E>(eo), eo);
      m = std::move(e);
    } else {
      using E = typename record::KindOf<Member>::Element;
      const auto view = rd.readObjectList(slot);
      if (!view) {
        m = nullptr;
        return;
      }
      const OffsetsTable& table = embeddedTable<E>(eo);
      auto list = objectdb::makeDecoded<std::vector<std::shared_ptr<E>>>();
      list->reserve(view->size());
      view->forEach([&](std::size_t, const std::optional<RecordReader>& element) {
        // A null element reads as a new empty object at its position.
        auto e = objectdb::makeDecoded<E>();
        if (element) EmbeddedCodecOf<E>::deserializeInto(*e, 0, *element, table, eo);
        list->push_back(std::move(e));
      });
      m = std::move(list);
    }
  }

  template <bool Checked>
  static void readInto(R& r, const RecordReader& rd, std::uint32_t slot, const EmbeddedOffsets& eo) {
    readMember<Checked>(r.*(field.member), rd, slot, eo);
  }
  static std::any readProp(const RecordReader& rd, std::uint32_t slot, const EmbeddedOffsets& eo) {
    return std::any(read(rd, slot, eo));
  }
};

template <class R>
struct FieldSteps {
  std::int64_t (*estimate)(const R&, const EmbeddedOffsets&);
  void (*write)(const R&, RecordWriter&, std::uint32_t, const EmbeddedOffsets&);
  std::any (*readProp)(const RecordReader&, std::uint32_t, const EmbeddedOffsets&);
};

template <record::Record R, std::size_t... I>
constexpr auto fieldSteps(std::index_sequence<I...>) {
  return std::array<FieldSteps<R>, sizeof...(I)>{
      FieldSteps<R>{&FieldCodec<R, I>::estimate, &FieldCodec<R, I>::write,
                    &FieldCodec<R, I>::readProp}...};
}

}  // namespace detail

// The codec operations of record type R, stored as a collection
// (IsCollection) or embedded in other records.
template <record::Record R, bool IsCollection>
struct RecordCodec {
  static constexpr auto kProperties = detail::properties<R, IsCollection>();
  static constexpr auto kSteps = detail::fieldSteps<R>(
      std::make_index_sequence<record::kFieldCount<R>>());
  // The stored type of each field of the description.
  static constexpr auto kStoredTypes = [] {
    std::array<objectdb::StoredType, record::kFieldCount<R>> out{};
    std::size_t i = 0;
    record::forEachField<R>([&](const auto& f) {
      using Member = typename std::remove_cvref_t<decltype(f)>::Member;
      out[i++] = detail::storedTypeOf(record::KindOf<Member>::kind);
    });
    return out;
  }();

  static std::int64_t estimateSize(const R& r, const objectdb::OffsetsTable& table,
                                   const objectdb::EmbeddedOffsets& eo) {
    std::int64_t n = table.staticSize();
    for (const auto& p : kProperties) {
      if (p.field >= 0) n += kSteps[static_cast<std::size_t>(p.field)].estimate(r, eo);
    }
    return n;
  }

  static void serialize(const R& r, objectdb::RecordWriter& w, const objectdb::OffsetsTable& table,
                        const objectdb::EmbeddedOffsets& eo) {
    for (std::size_t id = 0; id < kProperties.size(); ++id) {
      const auto& p = kProperties[id];
      if (p.field < 0) {
        w.writeLong(table[id], record::hashCode(r));
      } else {
        kSteps[static_cast<std::size_t>(p.field)].write(r, w, table[id], eo);
      }
    }
  }

  // Whether serialize would write r as the stored object rd: the same layout,
  // every property as stored and the same hashCode. The static properties
  // are compared first, which tells most changed records apart at once.
  static bool storedAs(const R& r, const objectdb::RecordReader& rd,
                       const objectdb::OffsetsTable& table, const objectdb::EmbeddedOffsets& eo) {
    if (rd.staticSize() != table.staticSize() || !rd.coversStatic(table.staticSize())) {
      return false;
    }
    constexpr auto props = std::make_index_sequence<kProperties.size()>();
    const std::uint32_t* offsets = table.entries().data();
    return sameProperties<true>(r, rd, offsets, eo, props) &&
           sameProperties<false>(r, rd, offsets, eo, props) &&
           rd.readLongRaw<false>(offsets[kHashProperty]) == record::hashCode(r);
  }

  // Whether the stored object is the record of `objectId`: the hash code its writer took of the
  // record with its id is the one of the record read under that id, but for bit 0 (a date's
  // hash takes its zone flag there, which the stored form does not keep). None where that cannot
  // tell: a record whose hash mixes such bits further (hashReadsBack), or an object stored
  // without a hash code.
  static std::optional<bool> namesId(std::int64_t objectId, const objectdb::RecordReader& rd,
                                     const objectdb::OffsetsTable& table,
                                     const objectdb::EmbeddedOffsets& eo)
    requires IsCollection
  {
    if constexpr (!detail::hashReadsBack<R>()) {
      return std::nullopt;
    } else {
      const std::int64_t stored = rd.readLongRaw(table[kHashProperty]);
      if (stored == objectdb::kNullLong) return std::nullopt;
      const std::int64_t read = record::hashCode(deserialize(objectId, rd, table, eo));
      return ((stored ^ read) & ~std::int64_t(1)) == 0;
    }
  }

  static R deserialize(std::int64_t objectId, const objectdb::RecordReader& rd,
                       const objectdb::OffsetsTable& table, const objectdb::EmbeddedOffsets& eo) {
    R r{};
    deserializeInto(r, objectId, rd, table, eo);
    return r;
  }

  // The same into an existing record: every stored field is set (null where
  // the object has none), the others are left as they are.
  static void deserializeInto(R& r, std::int64_t objectId, const objectdb::RecordReader& rd,
                              const objectdb::OffsetsTable& table,
                              const objectdb::EmbeddedOffsets& eo) {
    // Each property's read is resolved at compile time; the table gives its
    // slot. The layout's slots end within its static size, so an object whose
    // static section covers that size is read without a check per slot.
    if (rd.coversStatic(table.staticSize())) {
      readProperties<false>(r, rd, table.entries().data(), eo,
                            std::make_index_sequence<kProperties.size()>());
    } else {
      readProperties<true>(r, rd, table.entries().data(), eo,
                           std::make_index_sequence<kProperties.size()>());
    }
    // Values read in slot order, each after the one before, are as a writer
    // lays them; others are looked at whole.
    if (rd.readOutOfOrder()) checkDisjoint(rd, table.entries().data());
    if constexpr (IsCollection) r.id = objectId;
    StoreRules<R>::afterRead(r);
  }

  // The variable-size properties, by id: what checkDisjoint looks at.
  static constexpr std::size_t kDynamicCount = [] {
    std::size_t n = 0;
    for (const auto& p : kProperties) {
      if (p.field >= 0 && detail::isDynamic(kStoredTypes[std::size_t(p.field)])) ++n;
    }
    return n;
  }();
  static constexpr auto kDynamic = [] {
    std::array<std::pair<std::size_t, objectdb::StoredType>, kDynamicCount> out{};
    std::size_t n = 0;
    for (std::size_t id = 0; id < kProperties.size(); ++id) {
      const int field = kProperties[id].field;
      if (field >= 0 && detail::isDynamic(kStoredTypes[std::size_t(field)])) {
        out[n++] = {id, kStoredTypes[std::size_t(field)]};
      }
    }
    return out;
  }();
  // A stored object whose texts, lists and embedded objects share bytes is
  // refused rather than read as other values.
  static void checkDisjoint(const objectdb::RecordReader& rd, const std::uint32_t* offsets) {
    if constexpr (kDynamicCount > 1) {
      std::array<objectdb::RecordReader::DynamicSlot, kDynamicCount> values;
      for (std::size_t i = 0; i < kDynamicCount; ++i) {
        values[i] = {offsets[kDynamic[i].first], kDynamic[i].second};
      }
      rd.checkDisjoint(values);
    }
  }

  // The value of one property, as the reader gives it; hashCode as stored.
  static std::any deserializeProp(const objectdb::RecordReader& rd, int propertyId,
                                  std::uint32_t slot, const objectdb::EmbeddedOffsets& eo) {
    if (propertyId < 0 || static_cast<std::size_t>(propertyId) >= kProperties.size()) {
      throw objectdb::unknownPropertyError(propertyId);
    }
    const auto& p = kProperties[static_cast<std::size_t>(propertyId)];
    if (p.field < 0) return std::any(rd.readLongRaw(slot));
    return kSteps[static_cast<std::size_t>(p.field)].readProp(rd, slot, eo);
  }

  template <bool Checked, std::size_t... Props>
  static void readProperties(R& r, const objectdb::RecordReader& rd, const std::uint32_t* offsets,
                             const objectdb::EmbeddedOffsets& eo, std::index_sequence<Props...>) {
    (readProperty<Checked, Props>(r, rd, offsets, eo), ...);
  }
  template <bool Checked, std::size_t Prop>
  static void readProperty(R& r, const objectdb::RecordReader& rd, const std::uint32_t* offsets,
                           const objectdb::EmbeddedOffsets& eo) {
    constexpr int field = kProperties[Prop].field;
    if constexpr (field >= 0) {
      detail::FieldCodec<R, static_cast<std::size_t>(field)>::template readInto<Checked>(
          r, rd, offsets[Prop], eo);
    }
  }

  static constexpr std::size_t kHashProperty = [] {
    std::size_t i = 0;
    while (kProperties[i].field >= 0) ++i;
    return i;
  }();

  template <bool Fixed, std::size_t... Props>
  static bool sameProperties(const R& r, const objectdb::RecordReader& rd,
                             const std::uint32_t* offsets, const objectdb::EmbeddedOffsets& eo,
                             std::index_sequence<Props...>) {
    return (sameProperty<Fixed, Props>(r, rd, offsets, eo) && ...);
  }
  template <bool Fixed, std::size_t Prop>
  static bool sameProperty(const R& r, const objectdb::RecordReader& rd,
                           const std::uint32_t* offsets, const objectdb::EmbeddedOffsets& eo) {
    constexpr int field = kProperties[Prop].field;
    if constexpr (field < 0) {
      return true;
    } else {
      using Codec = detail::FieldCodec<R, static_cast<std::size_t>(field)>;
      if constexpr (Codec::kFixed != Fixed) {
        return true;
      } else {
        return Codec::storedAs(r, rd, offsets[Prop], eo);
      }
    }
  }

  static std::int64_t getId(const R& r)
    requires IsCollection
  {
    return r.id.value_or(objectdb::kAutoIncrement);
  }
  static void attach(std::int64_t id, R& r)
    requires IsCollection
  {
    r.id = id;
  }
};

namespace detail {

template <record::Record E>
struct EmbeddedCodecOf : RecordCodec<E, false> {};

}  // namespace detail

// Property descriptors of R in id order.
template <record::Record R, bool IsCollection>
std::vector<objectdb::PropertySchema> propertySchemas() {
  std::vector<objectdb::PropertySchema> out(RecordCodec<R, IsCollection>::kProperties.size());
  for (std::size_t id = 0; id < out.size(); ++id) {
    out[id].name = std::string(RecordCodec<R, IsCollection>::kProperties[id].name);
    out[id].type = objectdb::StoredType::Long;  // hashCode
  }
  record::forEachField<R>([&](const auto& f) {
    if (!detail::isProperty<IsCollection>(f)) return;
    using Member = typename std::remove_cvref_t<decltype(f)>::Member;
    constexpr record::Kind kind = record::KindOf<Member>::kind;
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.name == f.name; });
    it->type = detail::storedTypeOf(kind);
    if constexpr (kind == record::Kind::Enumeration) {
      using En = typename record::KindOf<Member>::Value;
      for (std::string_view n : EnumTraits<En>::names) it->enumValues.emplace_back(n);
    } else if constexpr (kind == record::Kind::Object || kind == record::Kind::ObjectList) {
      it->target = std::string(record::KindOf<Member>::Element::kClassName);
    }
  });
  return out;
}

template <record::Record E>
objectdb::EmbeddedSchema embeddedSchema() {
  using Codec = RecordCodec<E, false>;
  objectdb::EmbeddedSchema s;
  s.name = std::string(E::kClassName);
  s.id = objectdb::schemaId(s.name);
  s.properties = propertySchemas<E, false>();
  s.withCodec(objectdb::EmbeddedCodec<E>{&Codec::estimateSize, &Codec::serialize, &Codec::deserialize,
                                        &Codec::deserializeProp});
  return s;
}

namespace detail {

// Adds the embedded schemas that R's properties reach, each once.
template <record::Record R>
void collectEmbedded(std::vector<objectdb::EmbeddedSchema>& out) {
  record::forEachField<R>([&](const auto& f) {
    if (!f.stored()) return;
    using Member = typename std::remove_cvref_t<decltype(f)>::Member;
    constexpr record::Kind kind = record::KindOf<Member>::kind;
    if constexpr (kind == record::Kind::Object || kind == record::Kind::ObjectList) {
      using E = typename record::KindOf<Member>::Element;
      const bool known = std::any_of(out.begin(), out.end(),
                                     [](const auto& s) { return s.name == E::kClassName; });
      if (!known) {
        out.push_back(embeddedSchema<E>());
        collectEmbedded<E>(out);
      }
    }
  });
}

}  // namespace detail

// The collection schema of R with its indexes. A record with a deletion and a
// change time also gets the lists' ordered index "list": (structureId when it
// has one, deleted or not, newest change first), which the repositories' list
// queries walk.
template <record::Record R>
objectdb::CollectionSchema collectionSchema(
    std::vector<objectdb::IndexSchema> indexes = {},
    std::vector<objectdb::CompositeIndexSchema> compositeIndexes = {}) {
  using Codec = RecordCodec<R, true>;
  objectdb::CollectionSchema s;
  s.name = std::string(R::kClassName);
  s.id = objectdb::schemaId(s.name);
  s.properties = propertySchemas<R, true>();
  s.indexes = std::move(indexes);
  if constexpr (requires(const R& r) {
                  r.deleteAt;
                  r.updateAt;
                }) {
    // The lists' walk reads the objects in its own order.
    objectdb::CompositeIndexSchema list{.name = "list", .parts = {}, .holdsObjects = true};
    if constexpr (requires(const R& r) { r.structureId; }) {
      list.parts.push_back({.property = "structureId"});
    }
    list.parts.push_back({.property = "deleteAt", .nullOnly = true});
    list.parts.push_back({.property = "updateAt", .descending = true});
    s.compositeIndexes.push_back(std::move(list));
  }
  for (auto& c : compositeIndexes) s.compositeIndexes.push_back(std::move(c));
  detail::collectEmbedded<R>(s.embeddedSchemas);
  s.withCodec(objectdb::CollectionCodec<R>{
      &Codec::estimateSize,
      &Codec::serialize,
      &Codec::deserialize,
      &Codec::deserializeProp,
      &Codec::getId,
      [](const R&) { return std::vector<objectdb::Link>{}; },
      [](const objectdb::CollectionCore&, std::int64_t id, R& r) { Codec::attach(id, r); },
      &Codec::deserializeInto,
      &Codec::storedAs,
      &Codec::namesId,
  });
  return s;
}

}  // namespace zelvora::store
