#pragma once

// Helpers of the stored-layout tests of the organisation and people types: a
// type's layout as the database assigns it, one object written and read,
// objects of an older, shorter layout, and field-by-field comparison of
// records (date-times as instants, lists by content).

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/record/field.h"
#include "domain/store/record_codec.h"
#include "platform/objectdb/object_db.h"
#include "platform/objectdb/object_db_error.h"
#include "platform/objectdb/record_reader.h"
#include "platform/objectdb/record_writer.h"
#include "platform/objectdb/stored_type.h"
#include "platform/objectdb/type_layout.h"
#include "support/temp_dir.h"

namespace zelvora::test {

using Bytes = std::vector<std::byte>;

// The little-endian number of `width` bytes at `at`.
inline std::uint64_t readLe(const Bytes& bytes, std::size_t at, std::size_t width) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < width; ++i)
    v |= std::uint64_t(std::to_integer<int>(bytes.at(at + i))) << (8 * i);
  return v;
}

// Writes the little-endian number of `width` bytes at `at`.
inline void writeLe(Bytes& bytes, std::size_t at, std::uint64_t v, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) bytes.at(at + i) = std::byte((v >> (8 * i)) & 0xFF);
}

// The slot layout of type R as a database opening it would assign it, with
// the tables of every embedded type it reaches.
template <record::Record R, bool IsCollection>
struct Layout {
  using Codec = store::RecordCodec<R, IsCollection>;

  std::vector<objectdb::PropertySchema> properties = store::propertySchemas<R, IsCollection>();
  objectdb::OffsetsTable table;
  objectdb::EmbeddedOffsets embedded;
  // Static size of the older layout, before the type gained `later`.
  std::uint32_t olderStaticSize = 0;

  // `later`: properties the type gained after an older layout; their slots
  // come after the older static section.
  explicit Layout(std::initializer_list<std::string_view> later = {}) {
    objectdb::TypeLayout layout;
    if (later.size() > 0) {
      std::vector<objectdb::PropertySchema> older;
      for (const auto& p : properties) {
        if (std::find(later.begin(), later.end(), p.name) == later.end()) older.push_back(p);
      }
      layout.assign(older, R::kClassName);
      olderStaticSize = layout.staticSize();
    }
    auto slotOfProperty = layout.assign(properties, R::kClassName);
    table = objectdb::OffsetsTable(std::move(slotOfProperty), layout.staticSize());

    std::vector<objectdb::EmbeddedSchema> nested;
    if constexpr (!IsCollection) nested.push_back(store::embeddedSchema<R>());
    store::detail::collectEmbedded<R>(nested);
    for (const auto& e : nested) {
      objectdb::TypeLayout l;
      auto s = l.assign(e.properties, e.name);
      embedded.set(e.name, objectdb::OffsetsTable(std::move(s), l.staticSize()));
    }
  }

  std::uint32_t staticSize() const { return table.staticSize(); }

  int id(std::string_view name) const {
    for (std::size_t i = 0; i < properties.size(); ++i) {
      if (properties[i].name == name) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no property " << name;
    return -1;
  }
  std::uint32_t slot(std::string_view name) const {
    return table[static_cast<std::size_t>(id(name))];
  }

  std::int64_t estimate(const R& r) const { return Codec::estimateSize(r, table, embedded); }

  Bytes write(const R& r) const {
    Bytes area(static_cast<std::size_t>(estimate(r)));
    objectdb::RecordWriter w(area.data(), area.size(), table.staticSize());
    Codec::serialize(r, w, table, embedded);
    area.resize(w.length());
    return area;
  }

  // r as a writer of the older layout stores it: only the properties whose
  // slots that layout had.
  Bytes writeOlder(const R& r) const {
    Bytes area(static_cast<std::size_t>(estimate(r)));
    objectdb::RecordWriter w(area.data(), area.size(), olderStaticSize);
    for (std::size_t id = 0; id < properties.size(); ++id) {
      if (table[id] + objectdb::slotWidth(properties[id].type) > olderStaticSize) continue;
      const auto& p = Codec::kProperties[id];
      if (p.field < 0) {
        w.writeLong(table[id], record::hashCode(r));
      } else {
        Codec::kSteps[static_cast<std::size_t>(p.field)].write(r, w, table[id], embedded);
      }
    }
    area.resize(w.length());
    return area;
  }

  R read(const Bytes& bytes, std::int64_t objectId = 0) const {
    return Codec::deserialize(objectId, objectdb::RecordReader(bytes.data(), bytes.size()), table,
                              embedded);
  }

  std::any prop(const Bytes& bytes, int propertyId) const {
    const bool known = propertyId >= 0 && static_cast<std::size_t>(propertyId) < properties.size();
    return Codec::deserializeProp(objectdb::RecordReader(bytes.data(), bytes.size()), propertyId,
                                  known ? table[static_cast<std::size_t>(propertyId)] : 0,
                                  embedded);
  }
  template <class T>
  T prop(const Bytes& bytes, std::string_view name) const {
    return std::any_cast<T>(prop(bytes, id(name)));
  }

  // Single-property reads one before the first id and one past the last fail
  // with the engine's message.
  void expectUnknownPropertiesAtBothEnds(const Bytes& bytes) const {
    for (int bad : {-1, static_cast<int>(properties.size())}) {
      try {
        prop(bytes, bad);
        ADD_FAILURE() << R::kClassName << ": property " << bad << " was read";
      } catch (const objectdb::ObjectDbError& e) {
        EXPECT_EQ(std::string(e.what()), "Unknown property with id " + std::to_string(bad));
      }
    }
  }

  // Points the slot of `to` at the text stored for `from`: the object then
  // holds that text as `to`.
  void pointAt(Bytes& bytes, std::string_view to, std::string_view from) const {
    writeLe(bytes, slot(to), readLe(bytes, slot(from), 3), 3);
  }

  // Every strict prefix of a stored object is refused with a range error.
  void expectEveryPrefixRefused(const Bytes& bytes) const {
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_THROW(read(cut), objectdb::RangeError) << R::kClassName << " cut at " << n;
    }
  }

  // Any byte of a stored object changed to any of a few values reads, or fails
  // with the database's error: nothing else, and no read outside the bytes.
  void expectDamageContained(const Bytes& bytes) const {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      for (int v : {0x00, 0x01, 0x02, 0x7F, 0xFF}) {
        Bytes b = bytes;
        b[i] = std::byte(v);
        try {
          read(b);
        } catch (const objectdb::ObjectDbError&) {
        }
      }
    }
  }

  // Every slot of r's object, r having no stored value but its key, holds the
  // null marker (hashCode its hash) and nothing stands beyond the static section.
  void expectAllNull(const R& r, const Bytes& bytes) const {
    ASSERT_EQ(bytes.size(), table.staticSize()) << R::kClassName;
    for (std::size_t id = 0; id < properties.size(); ++id) {
      const auto& p = properties[id];
      const std::byte* at = bytes.data() + table[id];
      const std::uint32_t width = objectdb::slotWidth(p.type);
      std::uint64_t raw = 0;
      for (std::uint32_t i = 0; i < width; ++i)
        raw |= std::uint64_t(std::to_integer<int>(at[i])) << (8 * i);
      if (p.name == "hashCode") {
        EXPECT_EQ(raw, std::uint64_t(record::hashCode(r))) << R::kClassName;
        continue;
      }
      std::uint64_t null = 0;
      if (p.type == objectdb::StoredType::Long || p.type == objectdb::StoredType::DateTime) {
        null = std::uint64_t(objectdb::kNullLong);
      } else if (p.type == objectdb::StoredType::Double) {
        null = objectdb::kNullDoubleBits;
      }
      EXPECT_EQ(raw, null) << R::kClassName << "." << p.name;
    }
  }
};

// One property of a schema's table: name and stored type.
struct Prop {
  std::string_view name;
  objectdb::StoredType type;
};

inline void expectProperties(const std::vector<objectdb::PropertySchema>& actual,
                             std::initializer_list<Prop> expected, std::string_view type) {
  ASSERT_EQ(actual.size(), expected.size()) << type;
  std::size_t id = 0;
  for (const Prop& e : expected) {
    EXPECT_EQ(actual[id].name, e.name) << type << " property " << id;
    EXPECT_EQ(actual[id].type, e.type) << type << "." << e.name;
    ++id;
  }
}

inline void expectIndex(const objectdb::IndexSchema& index, std::string_view name,
                        std::string_view property, objectdb::IndexType type, bool unique,
                        bool caseSensitive, std::int64_t id) {
  EXPECT_EQ(index.name, name);
  EXPECT_EQ(index.property, property) << name;
  EXPECT_EQ(index.type, type) << name;
  EXPECT_EQ(index.unique, unique) << name;
  EXPECT_EQ(index.caseSensitive, caseSensitive) << name;
  EXPECT_FALSE(index.replace) << name;
  EXPECT_EQ(index.id(), id) << name;
}

template <record::Record R>
void expectSameValues(const R& a, const R& b,
                      const std::string& where = std::string(R::kClassName));

template <class M>
void expectSameField(const M& a, const M& b, const std::string& where) {
  constexpr record::Kind kind = record::KindOf<M>::kind;
  if constexpr (kind == record::Kind::DateTime) {
    ASSERT_EQ(a.has_value(), b.has_value()) << where;
    if (a) {
      EXPECT_TRUE(a->isAtSameMomentAs(*b))
          << where << ": " << a->toString() << " vs " << b->toString();
    }
  } else if constexpr (kind == record::Kind::Decimal) {
    ASSERT_EQ(a.has_value(), b.has_value()) << where;
    if (a) {
      EXPECT_EQ(std::memcmp(&*a, &*b, sizeof(double)), 0) << where << ": " << *a << " vs " << *b;
    }
  } else if constexpr (kind == record::Kind::Object) {
    ASSERT_EQ(a == nullptr, b == nullptr) << where;
    if (a) expectSameValues(*a, *b, where);
  } else if constexpr (kind == record::Kind::ObjectList) {
    ASSERT_EQ(a == nullptr, b == nullptr) << where;
    if (!a) return;
    ASSERT_EQ(a->size(), b->size()) << where;
    for (std::size_t i = 0; i < a->size(); ++i) {
      const std::string at = where + "[" + std::to_string(i) + "]";
      ASSERT_EQ((*a)[i] == nullptr, (*b)[i] == nullptr) << at;
      if ((*a)[i]) expectSameValues(*(*a)[i], *(*b)[i], at);
    }
  } else if constexpr (kind == record::Kind::TextList || kind == record::Kind::IntegerList) {
    ASSERT_EQ(a == nullptr, b == nullptr) << where;
    if (a) {
      EXPECT_EQ(*a, *b) << where;
    }
  } else {
    EXPECT_EQ(a, b) << where;
  }
}

// Every stored field of a and b holds the same value.
template <record::Record R>
void expectSameValues(const R& a, const R& b, const std::string& where) {
  record::forEachField<R>([&](const auto& f) {
    if (f.stored())
      expectSameField(a.*(f.member), b.*(f.member), where + "." + std::string(f.name));
  });
}

// Every stored field of r is empty.
template <record::Record R>
void expectAllEmpty(const R& r, const std::string& where = std::string(R::kClassName)) {
  record::forEachField<R>([&](const auto& f) {
    EXPECT_TRUE(record::isEmpty(r.*(f.member))) << where << "." << f.name;
  });
}

// A database in a temporary directory opened with the given schemas.
class TempDb {
 public:
  explicit TempDb(std::vector<objectdb::CollectionSchema> schemas) : schemas_(std::move(schemas)) {
    reopen();
  }

  void reopen() {
    db_.reset();
    objectdb::ObjectDb::Options o;
    o.directory = dir_.path();
    o.name = "zelvora";
    o.maxSizeMiB = 256;
    db_ = objectdb::ObjectDb::open(o, schemas_);
  }
  objectdb::ObjectDb& operator*() { return *db_; }
  objectdb::ObjectDb* operator->() { return db_.get(); }

  template <class R>
  R put(R r) {
    db_->collection<R>().put(r);
    return r;
  }

 private:
  TempDir dir_;
  std::vector<objectdb::CollectionSchema> schemas_;
  std::unique_ptr<objectdb::ObjectDb> db_;
};

}  // namespace zelvora::test
