#pragma once

// Internals of CollectionCore shared by its sources (not part of the public API).

#include <lmdb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objectdb/collection_core.h"
#include "platform/objectdb/record_reader.h"
#include "platform/objectdb/type_layout.h"

namespace zelvora::objectdb {

// A stored value reduced to what comparisons and index keys need. Bool bytes,
// longs and dateTimes are integers (null: 0 for bool, the null marker
// otherwise); a NaN double and a null text are Null.
struct Scalar {
  enum class Kind : std::uint8_t { Null, Int, Double, Text };
  Kind kind = Kind::Null;
  std::int64_t i = 0;
  double d = 0;
  std::string_view s;
};

// Reads one property of a stored object as a Scalar (texts not UTF-8 checked).
Scalar readScalar(const RecordReader& r, const PropertyLayout& p);
// The same for index upkeep: a property that does not read is null.
Scalar upkeepScalar(const RecordReader& r, const PropertyLayout& p);

// An index key, at most LMDB's default key size.
struct IndexKey {
  static constexpr std::size_t kMaxText = 500;
  std::array<unsigned char, 512> data;
  std::size_t size = 0;
  MDB_val val() const { return MDB_val{size, const_cast<unsigned char*>(data.data())}; }
  bool operator==(const IndexKey& o) const {
    return size == o.size && std::equal(data.begin(), data.begin() + long(size), o.data.begin());
  }
};

// A composite index entry's value: the object id and the carried values.
struct IndexValue {
  static constexpr std::size_t kMax = 256;
  std::array<unsigned char, kMax> data;
  std::size_t size = 0;
  MDB_val val() const { return MDB_val{size, const_cast<unsigned char*>(data.data())}; }
};

// A carried enumeration text not among the enumeration's names.
inline constexpr unsigned char kOtherRank = 0xFF;

// LMDB's longest key.
inline constexpr std::size_t kLongestKey = 511;

// Keeps an object the store cannot place in the metadata, out of every read, with its whole
// key and its bytes (ObjectDb::setAside reads them back).
void keepAside(MDB_txn* txn, unsigned meta, const std::string& collection, std::string_view key,
               std::string_view bytes);

// The sources of records the file held but no longer names, each with the name it lies under
// one bit off (the metadata: a name that holds its format), as (that name, its own). Throws
// CatalogueError where a source is missing and no name is certainly its own. Reads only.
std::vector<std::pair<std::string, std::string>> catalogueRenames(
    MDB_txn* txn, const std::vector<CollectionSchema>& schemas);

// The object id at the start of an index entry's value.
std::int64_t idOfEntry(const MDB_val& v);

struct CollectionCore::IndexState {
  IndexSchema def;
  const PropertyLayout* prop = nullptr;
  MDB_dbi dbi = 0;

  // The key of a value; scratch holds folded texts.
  void key(const Scalar& v, IndexKey& out, std::string& scratch) const;
  // True when the value never conflicts in a unique index.
  bool isNull(const Scalar& v) const;
};

// An ordered composite index: fixed-width parts, each inverted when descending.
struct CollectionCore::CompositeState {
  CompositeIndexSchema def;
  std::vector<const PropertyLayout*> props;  // by part
  MDB_dbi dbi = 0;
  std::size_t keySize = 0;
  // Carried properties, the enumeration texts of each (empty for other
  // types), and each one's offset in an entry's value (after the 8-byte id).
  std::vector<const PropertyLayout*> carried;
  std::vector<const std::vector<std::string>*> carriedTexts;
  std::vector<std::size_t> carriedAt;
  std::size_t valueSize = 8;

  // The key of a stored object.
  void key(const RecordReader& r, IndexKey& out) const;
  // The entry's value: the object id, then the carried values.
  void value(const RecordReader& r, std::int64_t id, IndexValue& out) const;
  // Carried property j of an entry's value; false for a text the rank does
  // not name (read the object instead).
  bool carriedValue(const unsigned char* value, std::size_t j, FieldValue& out) const;
  // Writes part i's bytes for a value (value parts) at p; returns the width.
  std::size_t putValue(std::size_t i, const Scalar& v, unsigned char* p) const;
  // Writes part i's bytes for null or not (nullOnly parts) at p; returns 1.
  std::size_t putNull(std::size_t i, bool isNull, unsigned char* p) const;
};

// A reader of what can be read of a stored object for index upkeep: a header
// that does not read gives an empty object.
RecordReader upkeepReader(std::span<const std::byte> bytes);

// The definitions kept in the metadata of how an index was built; another
// definition has it built afresh at open.
std::string indexDefinition(const IndexSchema& d, const PropertyLayout& p);
std::string compositeDefinition(const CompositeIndexSchema& d,
                                const std::vector<const PropertyLayout*>& props);
std::string carriedDefinition(const CollectionCore::CompositeState& ix);

// Whether a stored property is null as the IsNull condition sees it.
bool storedIsNull(const RecordReader& r, const PropertyLayout& p);
// The same for index upkeep: a property that does not read is null.
bool upkeepIsNull(const RecordReader& r, const PropertyLayout& p);

// A filter condition resolved against the collection's layout.
struct Cond {
  Filter::Op op = Filter::Op::And;
  const PropertyLayout* prop = nullptr;
  bool caseSensitive = true;
  double epsilon = 0;
  // Bounds, as Scalars of the property's kind; their texts live in lowText and
  // highText, on the heap, so a copied or moved Cond keeps valid views.
  Scalar low, high;
  bool hasLow = false, hasHigh = false, includeLow = true, includeHigh = true;
  std::shared_ptr<const std::string> lowText, highText;
  std::vector<Cond> children;
};

// Resolves a filter; throws ObjectDbError for unknown properties ("Unknown
// property \"x\"") and values of the wrong type.
Cond compileFilter(const CollectionCore& c, const Filter& f);
// The scalar of a query value for a property; its text (folded when not
// case-sensitive) is kept in `text`.
Scalar scalarOf(const PropertyLayout& p, const QueryValue& v, bool caseSensitive,
                std::shared_ptr<const std::string>& text);

// Evaluates a condition on a stored object; scratch is reused for folding.
bool matches(const Cond& c, const RecordReader& r, std::string& scratch);

// The format value the program writes in the metadata under "format".
inline constexpr std::string_view kStoreFormat = "zelvora-objectdb 1";

// Whether the metadata holds any proof (none: a store of an earlier version, or a new one).
bool holdsProofs(MDB_txn* txn, MDB_dbi meta);
// The description under `key` of the metadata as its proof gives it (proveDescription): throws
// CatalogueError where it fails its proof and nothing proves it.
ProvenDescription provenMeta(MDB_txn* txn, MDB_dbi meta, const std::string& key);
// Writes a description, with its proof where `proven` (a store that holds proofs, or a new one).
void putDescription(MDB_txn* txn, MDB_dbi meta, const std::string& key, std::string_view bytes,
                    bool proven);
// Writes again what provenMeta found mended or whose proof is off; logs it. Whether it wrote.
bool putMended(MDB_txn* txn, MDB_dbi meta, const std::string& key, const ProvenDescription& d);
// The format value as its proof gives it: throws CatalogueError where it fails its proof, or where
// a store without proofs holds another than the program's (only this one was ever written
// unproven); ObjectDbError for a proven format of another program.
ProvenDescription provenFormat(MDB_txn* txn, MDB_dbi meta);
// Gives a store of an earlier version its proofs: every description it holds, as it is. For a
// store whose check passed. Whether it wrote.
bool proveDescriptions(MDB_txn* txn, MDB_dbi meta);

// The slots of a type as the file lays it out under `key` of the metadata, as its proof gives
// it; what the file does not know yet gets slots after its own, which no stored object reaches.
OffsetsTable storedTable(MDB_txn* txn, MDB_dbi meta, const std::string& key,
                         const std::vector<PropertySchema>& properties, const std::string& type);

}  // namespace zelvora::objectdb
