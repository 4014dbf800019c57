/*
 * Lets a test run a record through its codec without opening a database, look into the bytes and
 * compare what comes back. Stored computes the table of R and those of its embedded types once and
 * hands the same tables to each codec call, so that writing and reading agree on where a field
 * lies. filled supplies predictable values for such a round trip, and storedDiff names what
 * changed, one path per line. For tests that inspect or damage the bytes, slotOf gives the place
 * of a property and getLe and putLe read and write the numbers there.
 */
#pragma once

// Helpers for the stored form of the goods and documents records: offsets
// tables laid out as the database lays them out, records with every field
// set, and a field-by-field comparison that follows lists and copies.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/store/record_codec.h"
#include "platform/objectdb/type_layout.h"

namespace zelvora::test {

inline objectdb::OffsetsTable layoutOf(const std::vector<objectdb::PropertySchema>& properties,
                                       std::string_view name) {
  objectdb::TypeLayout layout;
  // The static size is read from the layout after the slots have been assigned, since it has to
  // cover them.
  auto slots = layout.assign(properties, name);
  return objectdb::OffsetsTable(std::move(slots), layout.staticSize());
}

// Every embedded type R reaches, each with its own table.
template <record::Record R>
objectdb::EmbeddedOffsets embeddedOffsetsOf() {
  std::vector<objectdb::EmbeddedSchema> reached;
  store::detail::collectEmbedded<R>(reached);
  objectdb::EmbeddedOffsets out;
  // Tables are filed under the type's name, so a type needs one entry however many fields use it.
  for (const auto& e : reached) out.set(e.name, layoutOf(e.properties, e.name));
  return out;
}

// The codec of R with the tables the database would give it.
template <record::Record R, bool IsCollection>
struct Stored {
  using Codec = store::RecordCodec<R, IsCollection>;
  // Positions in this table are property ids. slotOf and readProp index it by the position in
  // Codec::kProperties, so both must keep the same order.
  objectdb::OffsetsTable table = layoutOf(store::propertySchemas<R, IsCollection>(), R::kClassName);
  objectdb::EmbeddedOffsets embedded = embeddedOffsetsOf<R>();

  std::int64_t estimate(const R& r) const { return Codec::estimateSize(r, table, embedded); }

  std::vector<std::byte> write(const R& r) const {
    // The estimate must be at least the real length, because it is all the room the writer gets.
    // What it overstates is cut off below, so that tests see the exact stored size.
    std::vector<std::byte> buffer(static_cast<std::size_t>(estimate(r)));
    objectdb::RecordWriter w(buffer.data(), buffer.size(), table.staticSize());
    Codec::serialize(r, w, table, embedded);
    buffer.resize(w.length());
    return buffer;
  }
  // The id is not part of the stored bytes; the caller supplies it, and it is 0 by default.
  R read(const std::vector<std::byte>& bytes, std::int64_t id = 0) const {
    return Codec::deserialize(id, objectdb::RecordReader(bytes.data(), bytes.size()), table,
                              embedded);
  }
  std::any readProp(const std::vector<std::byte>& bytes, int propertyId) const {
    const objectdb::RecordReader rd(bytes.data(), bytes.size());
    // An id outside the table, such as -1 or propertyCount(), is passed on with offset 0 instead
    // of indexing the table, so the codec's own answer to unknown ids can be tested.
    const bool known = propertyId >= 0 && std::size_t(propertyId) < table.propertyCount();
    return Codec::deserializeProp(rd, propertyId, known ? table[std::size_t(propertyId)] : 0,
                                  embedded);
  }
  // The slot of a property by name.
  std::uint32_t slotOf(std::string_view name) const {
    for (std::size_t id = 0; id < Codec::kProperties.size(); ++id) {
      if (Codec::kProperties[id].name == name) return table[id];
    }
    // A misspelt name throws, rather than giving a slot that belongs to another property.
    throw std::invalid_argument("no property " + std::string(name));
  }
  int idOf(std::string_view name) const {
    for (std::size_t id = 0; id < Codec::kProperties.size(); ++id) {
      if (Codec::kProperties[id].name == name) return int(id);
    }
    throw std::invalid_argument("no property " + std::string(name));
  }
};

// Little-endian numbers inside stored bytes.
inline std::uint64_t getLe(const std::vector<std::byte>& b, std::size_t at, int width) {
  std::uint64_t v = 0;
  // The lowest byte comes first: 0x34 0x12 with width 2 gives 0x34 + (0x12 << 8) = 0x1234. The
  // width may be at most 8, and at() throws std::out_of_range past the end.
  for (int i = 0; i < width; ++i) v |= std::uint64_t(b.at(at + std::size_t(i))) << (8 * i);
  return v;
}
// Bits above the width are dropped: 0x1234 written with width 1 leaves only 0x34. The vector never
// grows.
inline void putLe(std::vector<std::byte>& b, std::size_t at, std::uint64_t v, int width) {
  for (int i = 0; i < width; ++i) b.at(at + std::size_t(i)) = std::byte((v >> (8 * i)) & 0xFF);
}

// A record of type R with every field set; copies and list elements are
// filled the same way one level down, with other values.
template <record::Record R>
R filled(std::int64_t seed = 1) {
  R r{};
  std::int64_t i = 0;
  record::forEachField<R>([&](const auto& f) {
    using Member = typename std::remove_cvref_t<decltype(f)>::Member;
    constexpr record::Kind kind = record::KindOf<Member>::kind;
    auto& v = r.*(f.member);
    // Gives each field its own number, so that two swapped fields are noticed. With seed 1 the
    // fields get 100, 101, 102 and so on; an object in the fourth field is then filled with seed
    // 103, and its own fields start at 10300.
    const std::int64_t k = seed * 100 + i++;
    if constexpr (kind == record::Kind::Integer) {
      v = 1000 * k + 7;
    } else if constexpr (kind == record::Kind::Decimal) {
      // A quarter is exact in binary, so a stored value can be compared with ==.
      v = double(k) + 0.25;
    } else if constexpr (kind == record::Kind::Boolean) {
      v = k % 2 == 0;
    } else if constexpr (kind == record::Kind::DateTime) {
      // Each step adds one second and three microseconds, so a loss of precision below the
      // millisecond shows: k = 100 adds 100.0003 seconds. The flag alternates with k.
      v = DateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'000 + k * 1'000'003, k % 2 == 0);
    } else if constexpr (kind == record::Kind::Text) {
      // The ending has UTF-8 sequences of two, three and four bytes, so the byte length differs
      // from the number of characters.
      v = std::string(f.name) + "-" + std::to_string(k) + " \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    } else if constexpr (kind == record::Kind::Enumeration) {
      using E = typename record::KindOf<Member>::Value;
      // The remainder keeps the index in range: k = 102 with four values picks index 2.
      v = enumValues<E>()[std::size_t(k) % enumCount<E>()];
    } else if constexpr (kind == record::Kind::Object) {
      using E = typename record::KindOf<Member>::Element;
      v = std::make_shared<E>(filled<E>(k));
    } else if constexpr (kind == record::Kind::ObjectList) {
      using E = typename record::KindOf<Member>::Element;
      v = std::make_shared<std::vector<std::shared_ptr<E>>>();
      v->push_back(std::make_shared<E>(filled<E>(k)));
      // Another seed than the first element's, so exchanged elements are noticed.
      v->push_back(std::make_shared<E>(filled<E>(k + 50)));
    } else if constexpr (kind == record::Kind::TextList) {
      // The empty text in the middle must come back as an empty element, not vanish or become
      // null.
      v = std::make_shared<std::vector<std::string>>(
          std::vector<std::string>{"n" + std::to_string(k), "", "\xC3\xBC\xF0\x9F\x98\x80"});
    } else {
      // The null marker is put in as an ordinary element, beside 0 and -1.
      v = std::make_shared<std::vector<std::int64_t>>(
          std::vector<std::int64_t>{k, 0, -1, objectdb::kNullLong});
    }
  });
  return r;
}

// The stored fields of a and b that differ, as paths ("Facture.client.email");
// instants compare by their moment, lists and copies by their content.
template <record::Record R>
void diffInto(const R& a, const R& b, const std::string& path, std::vector<std::string>& out) {
  record::forEachField<R>([&](const auto& f) {
    // Fields that are not stored cannot survive a round trip, so they are not compared.
    if (!f.stored()) return;
    using Member = typename std::remove_cvref_t<decltype(f)>::Member;
    constexpr record::Kind kind = record::KindOf<Member>::kind;
    const auto& x = a.*(f.member);
    const auto& y = b.*(f.member);
    const std::string at = path + "." + std::string(f.name);
    // Null against a value is settled first; past the next check both sides hold something and can
    // be dereferenced.
    if (record::isEmpty(x) != record::isEmpty(y)) {
      out.push_back(at + (record::isEmpty(x) ? " (null on the left)" : " (null on the right)"));
      return;
    }
    if (record::isEmpty(x)) return;
    if constexpr (kind == record::Kind::DateTime) {
      // A UTC time that is read back as local time is no difference as long as the instant is the
      // same.
      if (!x->isAtSameMomentAs(*y)) out.push_back(at);
    } else if constexpr (kind == record::Kind::Object) {
      diffInto(*x, *y, at, out);
    } else if constexpr (kind == record::Kind::ObjectList) {
      // Lists of different length are reported once, without their elements; the loop below
      // indexes both by the same n.
      if (x->size() != y->size()) {
        out.push_back(at + " (size)");
        return;
      }
      for (std::size_t n = 0; n < x->size(); ++n) {
        const auto& ex = (*x)[n];
        const auto& ey = (*y)[n];
        const std::string en = at + "[" + std::to_string(n) + "]";
        if (!ex || !ey) {
          // Two null elements are equal; one null against an object is reported by its index.
          if (!ex != !ey) out.push_back(en);
        } else {
          diffInto(*ex, *ey, en, out);
        }
      }
    } else if constexpr (kind == record::Kind::TextList || kind == record::Kind::IntegerList) {
      if (*x != *y) out.push_back(at);
    } else {
      if (*x != *y) out.push_back(at);
    }
  });
}

// Returns an empty text when nothing differs, so a test can compare with "" and a failure prints
// the paths themselves.
template <record::Record R>
std::string storedDiff(const R& a, const R& b) {
  std::vector<std::string> out;
  diffInto(a, b, std::string(R::kClassName), out);
  std::string text;
  for (const auto& s : out) text += s + "\n";
  return text;
}

}  // namespace zelvora::test
