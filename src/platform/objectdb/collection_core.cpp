#include "platform/objectdb/collection_core.h"

#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/log.h"
#include "platform/objectdb/collection_internal.h"
#include "platform/objectdb/lmdb_support.h"
#include "platform/objectdb/object_db.h"
#include "platform/objectdb/transaction.h"
#include "platform/objectdb/type_layout.h"
#include "platform/objectdb/utf8_text.h"

namespace zelvora::objectdb {

namespace {

// A pending entry of the holding index ends with where its object's bytes lie
// (the put's area, which outlives the list).
void appendBytesRef(std::vector<unsigned char>& list, std::span<const std::byte> bytes) {
  const void* data = bytes.data();
  const std::size_t size = bytes.size();
  const auto* p = reinterpret_cast<const unsigned char*>(&data);
  list.insert(list.end(), p, p + sizeof data);
  p = reinterpret_cast<const unsigned char*>(&size);
  list.insert(list.end(), p, p + sizeof size);
}

MDB_val bytesRefAt(const unsigned char* at) {
  const void* data;
  std::size_t size;
  std::memcpy(&data, at, sizeof data);
  std::memcpy(&size, at + sizeof data, sizeof size);
  return lmdb::val(data, size);
}

bool sameBytes(std::span<const std::byte> a, std::span<const std::byte> b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

constexpr std::uint64_t kSignBit = 0x8000000000000000ULL;

void putBe(unsigned char* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (56 - 8 * i));
}

bool indexable(StoredType t) {
  switch (t) {
    case StoredType::Bool:
    case StoredType::Long:
    case StoredType::Double:
    case StoredType::DateTime:
    case StoredType::String:
      return true;
    default:
      return false;
  }
}

bool fixedWidth(StoredType t) {
  return t == StoredType::Bool || t == StoredType::Long || t == StoredType::DateTime ||
         t == StoredType::Double;
}

// The order-preserving bytes of a bool, long, dateTime or double value; returns the width.
std::size_t putFixed(StoredType type, const Scalar& v, unsigned char* p) {
  switch (type) {
    case StoredType::Bool:
      p[0] = static_cast<unsigned char>(v.kind == Scalar::Kind::Int ? v.i : 0);
      return 1;
    case StoredType::Long:
    case StoredType::DateTime:
      putBe(p, std::uint64_t(v.kind == Scalar::Kind::Int ? v.i : kNullLong) ^ kSignBit);
      return 8;
    case StoredType::Double: {
      std::uint64_t key = 0;  // null (NaN) sorts first
      if (v.kind == Scalar::Kind::Double) {
        const double d = v.d == 0 ? 0.0 : v.d;  // -0 and +0 alike
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        key = (bits & kSignBit) ? ~bits : bits | kSignBit;
        if (key == 0) key = 1;
      }
      putBe(p, key);
      return 8;
    }
    default:
      return 0;
  }
}

// Two values that index to the same key: equal for a unique index?
bool sameValue(const CollectionCore::IndexState& ix, const Scalar& a, const Scalar& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Scalar::Kind::Null:
      return true;
    case Scalar::Kind::Int:
      return a.i == b.i;
    case Scalar::Kind::Double:
      return a.d == b.d;
    case Scalar::Kind::Text:
      if (ix.def.caseSensitive) return a.s == b.s;
      return utf8::folded(a.s) == utf8::folded(b.s);
  }
  return false;
}

// Index upkeep reads what it can of a stored object, so that one that no
// longer decodes can still be indexed, replaced or removed: a header that does
// not read gives an empty object, a property that does not read is null.
constexpr std::byte kEmptyObject[2] = {std::byte{2}, std::byte{0}};


// Takes out of an index every entry naming the object: the keys read from its
// stored bytes missed them (the bytes changed after they were indexed).
// Reads the whole index; only a damaged object comes here.
void dropEntriesOf(MDB_txn* txn, MDB_dbi dbi, std::int64_t id, bool composite,
                   const std::string& name) {
  std::vector<std::pair<std::string, std::string>> found;
  {
    lmdb::Cursor cur(txn, dbi);
    MDB_val k, v;
    for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
      const std::int64_t named = composite ? idOfEntry(v) : lmdb::idFromKey(v);
      if (named != id) continue;
      found.emplace_back(std::string(static_cast<const char*>(k.mv_data), k.mv_size),
                         std::string(static_cast<const char*>(v.mv_data), v.mv_size));
    }
  }
  for (const auto& [key, value] : found) {
    MDB_val k = lmdb::val(key), v = lmdb::val(value);
    lmdb::check(mdb_del(txn, dbi, &k, &v), "Writing index", name);
  }
}

}  // namespace

RecordReader upkeepReader(std::span<const std::byte> bytes) {
  try {
    return RecordReader(bytes);
  } catch (const RangeError&) {
    return RecordReader(std::span<const std::byte>(kEmptyObject));
  }
}

std::string indexDefinition(const IndexSchema& d, const PropertyLayout& p) {
  std::string s;
  s += d.property;
  s.push_back('\0');
  s.push_back(char(p.type));
  s.push_back(char(d.type));
  s.push_back(d.caseSensitive ? 1 : 0);
  s.push_back(d.unique ? 1 : 0);
  s += std::to_string(p.slot);
  return s;
}

std::string compositeDefinition(const CompositeIndexSchema& d,
                                const std::vector<const PropertyLayout*>& props) {
  std::string s;
  for (std::size_t i = 0; i < d.parts.size(); ++i) {
    s += d.parts[i].property;
    s.push_back('\0');
    s.push_back(char(props[i]->type));
    s.push_back(d.parts[i].descending ? 1 : 0);
    s.push_back(d.parts[i].nullOnly ? 1 : 0);
    s += std::to_string(props[i]->slot);
    s.push_back(';');
  }
  return s;
}

// The carried part of a composite index's definition (empty when it carries
// nothing, so the definitions of indexes that carry nothing stay as stored).
std::string carriedDefinition(const CollectionCore::CompositeState& ix) {
  std::string s;
  for (std::size_t j = 0; j < ix.carried.size(); ++j) {
    s += j == 0 ? "|" : ";";
    s += ix.carried[j]->name;
    s.push_back('\0');
    s.push_back(char(ix.carried[j]->type));
    s += std::to_string(ix.carried[j]->slot);
    for (const std::string& text : *ix.carriedTexts[j]) {
      s.push_back(',');
      s += text;
    }
  }
  return s;
}

Scalar upkeepScalar(const RecordReader& r, const PropertyLayout& p) {
  try {
    return readScalar(r, p);
  } catch (const RangeError&) {
    return Scalar{};
  }
}

bool upkeepIsNull(const RecordReader& r, const PropertyLayout& p) {
  try {
    return storedIsNull(r, p);
  } catch (const RangeError&) {
    return true;
  }
}

void CollectionCore::leaveOut(std::int64_t id, const std::string& fault) const {
  db_.leaveOut(schema_.name, id, "it does not decode (" + fault + ")");
}

Scalar readScalar(const RecordReader& r, const PropertyLayout& p) {
  Scalar v;
  switch (p.type) {
    case StoredType::Bool: {
      const std::uint8_t b = r.readBoolByte(p.slot);
      v.kind = Scalar::Kind::Int;
      v.i = (b == 1 || b == 2) ? b : 0;
      break;
    }
    case StoredType::Long:
    case StoredType::DateTime:
      v.kind = Scalar::Kind::Int;
      v.i = r.readLongRaw(p.slot);
      break;
    case StoredType::Double:
      if (auto d = r.readDouble(p.slot)) {
        v.kind = Scalar::Kind::Double;
        v.d = *d;
      }
      break;
    case StoredType::String:
      if (auto s = r.readStringBytes(p.slot)) {
        v.kind = Scalar::Kind::Text;
        v.s = *s;
      }
      break;
    default:
      throw ObjectDbError("Property \"" + p.name + "\" has no single value");
  }
  return v;
}

bool storedIsNull(const RecordReader& r, const PropertyLayout& p) {
  switch (p.type) {
    case StoredType::Bool:
    case StoredType::Long:
    case StoredType::DateTime:
    case StoredType::Double: {
      const Scalar v = readScalar(r, p);
      return v.kind == Scalar::Kind::Null ||
             (v.kind == Scalar::Kind::Int && v.i == (p.type == StoredType::Bool ? 0 : kNullLong));
    }
    default:
      return r.readOffset(p.slot) == 0;
  }
}

std::size_t CollectionCore::CompositeState::putValue(std::size_t i, const Scalar& v,
                                                     unsigned char* p) const {
  const std::size_t n = putFixed(props[i]->type, v, p);
  if (def.parts[i].descending) {
    for (std::size_t b = 0; b < n; ++b) p[b] = static_cast<unsigned char>(~p[b]);
  }
  return n;
}

std::size_t CollectionCore::CompositeState::putNull(std::size_t i, bool isNull,
                                                    unsigned char* p) const {
  p[0] = (isNull ? 0 : 1) ^ (def.parts[i].descending ? 0xFF : 0);
  return 1;
}

void CollectionCore::CompositeState::key(const RecordReader& r, IndexKey& out) const {
  unsigned char* p = out.data.data();
  std::size_t at = 0;
  for (std::size_t i = 0; i < props.size(); ++i) {
    at += def.parts[i].nullOnly ? putNull(i, upkeepIsNull(r, *props[i]), p + at)
                                : putValue(i, upkeepScalar(r, *props[i]), p + at);
  }
  out.size = at;
}

std::int64_t idOfEntry(const MDB_val& v) {
  if (v.mv_size < 8) throw ObjectDbError("Malformed index entry");
  return lmdb::idFromKey(MDB_val{8, v.mv_data});
}

void CollectionCore::CompositeState::value(const RecordReader& r, std::int64_t id,
                                           IndexValue& out) const {
  unsigned char* p = out.data.data();
  const lmdb::IdKey idk = lmdb::idKey(id);
  std::memcpy(p, idk.data(), 8);
  for (std::size_t j = 0; j < carried.size(); ++j) {
    const Scalar v = upkeepScalar(r, *carried[j]);
    unsigned char* at = p + carriedAt[j];
    switch (carried[j]->type) {
      case StoredType::Bool:
        at[0] = static_cast<unsigned char>(v.i);
        break;
      case StoredType::Long:
      case StoredType::DateTime:
        std::memcpy(at, &v.i, 8);
        break;
      case StoredType::Double: {
        const double d = v.kind == Scalar::Kind::Double ? v.d : std::numeric_limits<double>::quiet_NaN();
        std::memcpy(at, &d, 8);
        break;
      }
      default: {
        unsigned char rank = 0;  // null
        if (v.kind == Scalar::Kind::Text) {
          const std::vector<std::string>& texts = *carriedTexts[j];
          const auto it = std::find(texts.begin(), texts.end(), v.s);
          rank = it == texts.end() ? kOtherRank : static_cast<unsigned char>(it - texts.begin() + 1);
        }
        at[0] = rank;
        break;
      }
    }
  }
  out.size = valueSize;
}

bool CollectionCore::CompositeState::carriedValue(const unsigned char* value, std::size_t j,
                                                  FieldValue& out) const {
  const unsigned char* at = value + carriedAt[j];
  out = FieldValue{};
  switch (carried[j]->type) {
    case StoredType::Bool:
      if (at[0] != 0) {
        out.kind = FieldValue::Kind::Bool;
        out.b = at[0] == 2;
      }
      return true;
    case StoredType::Long:
    case StoredType::DateTime: {
      std::int64_t i;
      std::memcpy(&i, at, 8);
      if (i != kNullLong) {
        out.kind = FieldValue::Kind::Long;
        out.i = i;
      }
      return true;
    }
    case StoredType::Double: {
      double d;
      std::memcpy(&d, at, 8);
      if (d == d) {
        out.kind = FieldValue::Kind::Double;
        out.d = d;
      }
      return true;
    }
    default:
      if (at[0] == kOtherRank) return false;
      if (at[0] != 0) {
        out.kind = FieldValue::Kind::Text;
        out.text = (*carriedTexts[j])[at[0] - 1];
      }
      return true;
  }
}

bool CollectionCore::IndexState::isNull(const Scalar& v) const {
  switch (v.kind) {
    case Scalar::Kind::Null:
      return true;
    case Scalar::Kind::Int:
      return prop->type == StoredType::Bool ? v.i == 0 : v.i == kNullLong;
    default:
      return false;
  }
}

void CollectionCore::IndexState::key(const Scalar& v, IndexKey& out, std::string& scratch) const {
  unsigned char* p = out.data.data();
  switch (prop->type) {
    case StoredType::Bool:
    case StoredType::Long:
    case StoredType::DateTime:
    case StoredType::Double:
      out.size = putFixed(prop->type, v, p);
      return;
    case StoredType::String: {
      if (v.kind != Scalar::Kind::Text) {
        p[0] = 0;
        out.size = 1;
        return;
      }
      std::string_view text = v.s;
      if (!def.caseSensitive) {
        scratch.clear();
        utf8::appendFolded(text, scratch);
        text = scratch;
      }
      p[0] = 1;
      if (def.type == IndexType::Hash) {
        putBe(p + 1, XXH3_64bits(text.data(), text.size()));
        out.size = 9;
      } else {
        const std::size_t n = std::min(text.size(), IndexKey::kMaxText);
        if (n) std::memcpy(p + 1, text.data(), n);
        out.size = 1 + n;
      }
      return;
    }
    default:
      throw ObjectDbError("Property \"" + prop->name + "\" cannot be indexed");
  }
}

CollectionCore::CollectionCore(ObjectDb& db, CollectionSchema schema)
    : db_(db), schema_(std::move(schema)) {}

CollectionCore::~CollectionCore() = default;

const EmbeddedOffsets& CollectionCore::embeddedOffsets() const { return db_.embeddedOffsets(); }

std::byte* CollectionCore::writeArea(std::size_t bytes) { return db_.writeArea(bytes); }

void CollectionCore::releaseWriteArea() { db_.releaseWriteArea(); }

const PropertyLayout* CollectionCore::property(std::string_view name) const {
  auto it =
      std::lower_bound(properties_.begin(), properties_.end(), name,
                       [](const PropertyLayout& p, std::string_view n) { return p.name < n; });
  if (it == properties_.end() || it->name != name) return nullptr;
  return &*it;
}

void CollectionCore::describe(const std::vector<std::uint32_t>& slotOfProperty,
                              std::uint32_t staticSize) {
  const std::string& name = schema_.name;
  offsets_ = OffsetsTable(slotOfProperty, staticSize);
  properties_.clear();
  for (std::size_t i = 0; i < schema_.properties.size(); ++i) {
    const PropertySchema& p = schema_.properties[i];
    properties_.push_back({p.name, p.type, slotOfProperty[i], int(i)});
    if ((p.type == StoredType::Object || p.type == StoredType::ObjectList) &&
        !db_.embeddedOffsets().find(p.target)) {
      throw ObjectDbError("Property \"" + p.name + "\" of \"" + name +
                          "\" names an embedded type the collection does not list: \"" + p.target +
                          "\"");
    }
  }

  indexes_.clear();
  indexes_.reserve(schema_.indexes.size());
  std::vector<std::string> declared;
  for (const IndexSchema& def : schema_.indexes) {
    const PropertyLayout* prop = property(def.property);
    if (!prop) {
      throw ObjectDbError("Index \"" + def.name + "\" of \"" + name + "\": Unknown property \"" +
                          def.property + "\"");
    }
    if (!indexable(prop->type)) {
      throw ObjectDbError("Index \"" + def.name + "\": property \"" + def.property + "\" of type " +
                          std::string(storedTypeName(prop->type)) + " cannot be indexed");
    }
    if (std::find(declared.begin(), declared.end(), def.name) != declared.end()) {
      throw ObjectDbError("Index \"" + def.name + "\" declared twice in \"" + name + "\"");
    }
    declared.push_back(def.name);
    IndexState ix;
    ix.def = def;
    ix.prop = prop;
    indexes_.push_back(std::move(ix));
  }

  composites_.clear();
  composites_.reserve(schema_.compositeIndexes.size());
  holder_ = -1;
  declared.clear();
  for (const CompositeIndexSchema& def : schema_.compositeIndexes) {
    if (def.holdsObjects) {
      if (holder_ >= 0) {
        throw ObjectDbError("Two indexes of \"" + name + "\" hold its objects");
      }
      holder_ = int(composites_.size());
    }
    if (def.parts.empty()) {
      throw ObjectDbError("Index \"" + def.name + "\" of \"" + name + "\" has no part");
    }
    if (std::find(declared.begin(), declared.end(), def.name) != declared.end()) {
      throw ObjectDbError("Index \"" + def.name + "\" declared twice in \"" + name + "\"");
    }
    declared.push_back(def.name);
    CompositeState ix;
    ix.def = def;
    for (const IndexPart& part : def.parts) {
      const PropertyLayout* prop = property(part.property);
      if (!prop) {
        throw ObjectDbError("Index \"" + def.name + "\" of \"" + name +
                            "\": Unknown property \"" + part.property + "\"");
      }
      if (!part.nullOnly && !fixedWidth(prop->type)) {
        throw ObjectDbError("Index \"" + def.name + "\": property \"" + part.property +
                            "\" of type " + std::string(storedTypeName(prop->type)) +
                            " can only be a null-or-not part");
      }
      ix.props.push_back(prop);
      ix.keySize += part.nullOnly ? 1 : slotWidth(prop->type);
    }
    static const std::vector<std::string> kNoTexts;
    for (const std::string& carried : def.carried) {
      const PropertyLayout* prop = property(carried);
      if (!prop) {
        throw ObjectDbError("Index \"" + def.name + "\" of \"" + name +
                            "\": Unknown property \"" + carried + "\"");
      }
      const std::vector<std::string>& texts = schema_.properties[std::size_t(prop->id)].enumValues;
      const bool enumText = prop->type == StoredType::String && !texts.empty() &&
                            texts.size() < kOtherRank;
      if (!fixedWidth(prop->type) && !enumText) {
        throw ObjectDbError("Index \"" + def.name + "\": property \"" + carried + "\" of type " +
                            std::string(storedTypeName(prop->type)) + " cannot be carried");
      }
      ix.carried.push_back(prop);
      ix.carriedTexts.push_back(enumText ? &texts : &kNoTexts);
      ix.carriedAt.push_back(ix.valueSize);
      ix.valueSize += enumText ? 1 : slotWidth(prop->type);
    }
    if (ix.valueSize > IndexValue::kMax) {
      throw ObjectDbError("Index \"" + def.name + "\" of \"" + name + "\" carries too many properties");
    }
    composites_.push_back(std::move(ix));
  }
}

void CollectionCore::setUp(WriteTxn& setupTxn, unsigned metaDbi) {
  setUp(setupTxn, metaDbi, {});
}

void CollectionCore::setUp(WriteTxn& setupTxn, unsigned metaDbi, const BuildProgress& progress) {
  MDB_txn* txn = setupTxn.handle();
  metaDbi_ = metaDbi;
  const std::string& name = schema_.name;

  const std::string layoutKey = "layout/c/" + name;
  // Read only as its proof gives it; mended from the proof's copy where it fails.
  const ProvenDescription stored = provenMeta(txn, metaDbi, layoutKey);
  TypeLayout layout = TypeLayout::decode(stored.bytes.value_or(""));
  if (putMended(txn, metaDbi, layoutKey, stored) && stored.mended) db_.noteRepaired(name);
  const std::vector<std::uint32_t> slotOfProperty = layout.assign(schema_.properties, name);
  if (layout.changed()) {
    putDescription(txn, metaDbi, layoutKey, layout.encode(), holdsProofs(txn, metaDbi));
  }
  describe(slotOfProperty, layout.staticSize());

  const std::string dataName = "c/" + name;
  lmdb::check(mdb_dbi_open(txn, dataName.c_str(), MDB_CREATE, &dataDbi_), "Opening", name);
  // Same order as LMDB's own comparison, so existing files read as before.
  lmdb::check(mdb_set_compare(txn, dataDbi_, &lmdb::compareIdKeys), "Opening", name);
  // Objects kept at their places in an index's order (see settleObjects).
  std::optional<std::string> held;
  if (auto stored = lmdb::metaGet(txn, metaDbi, "held/" + name)) {
    held.emplace(*stored);
  } else if (holdsPlacedObjects(txn)) {
    // The file placed objects of the collection, and the record of their order is gone: they
    // are never placed afresh over those places, but taken back under the ids their places end
    // with and placed again.
    held.emplace();
    logError("The order of the objects of \"" + name + "\" is missing from the file: they are "
             "placed again from their places");
    db_.noteRepaired(name);
  }
  placed_ = held.has_value();
  placedDbi_ = 0;
  if (placed_) {
    const std::string placedName = "o/" + name;
    lmdb::check(mdb_dbi_open(txn, placedName.c_str(), MDB_CREATE, &placedDbi_), "Opening", name);
  }

  std::vector<std::string> declared;
  for (IndexState& ix : indexes_) {
    declared.push_back(ix.def.name);
    const std::string dbName = "i/" + name + "/" + ix.def.name;
    lmdb::check(mdb_dbi_open(txn, dbName.c_str(), MDB_CREATE | MDB_DUPSORT | MDB_DUPFIXED, &ix.dbi),
                "Opening index " + ix.def.name);
  }

  for (CompositeState& ix : composites_) {
    const std::string dbName = "x/" + name + "/" + ix.def.name;
    lmdb::check(mdb_dbi_open(txn, dbName.c_str(), MDB_CREATE | MDB_DUPSORT | MDB_DUPFIXED, &ix.dbi),
                "Opening index " + ix.def.name);
  }
  settleObjects(setupTxn, held);

  // Indexes whose definition is new or changed are rebuilt from the objects.
  const std::string indexPrefix = "index/" + name + "/";
  std::vector<std::size_t> rebuild;
  for (std::size_t i = 0; i < indexes_.size(); ++i) {
    const std::string key = indexPrefix + indexes_[i].def.name;
    const std::string want = indexDefinition(indexes_[i].def, *indexes_[i].prop);
    if (lmdb::metaGet(txn, metaDbi, key) != std::optional<std::string_view>(want)) {
      lmdb::check(mdb_drop(txn, indexes_[i].dbi, 0), "Emptying index");
      lmdb::metaPut(txn, metaDbi, key, want);
      rebuild.push_back(i);
    }
  }
  buildIndexes(setupTxn, rebuild);

  // Indexes no longer declared are dropped.
  std::vector<std::string> stale;
  {
    lmdb::Cursor cur(txn, metaDbi);
    MDB_val k = lmdb::val(indexPrefix), v;
    for (bool ok = cur.get(k, v, MDB_SET_RANGE); ok; ok = cur.get(k, v, MDB_NEXT)) {
      std::string_view key(static_cast<const char*>(k.mv_data), k.mv_size);
      if (key.substr(0, indexPrefix.size()) != indexPrefix) break;
      std::string indexName(key.substr(indexPrefix.size()));
      if (std::find(declared.begin(), declared.end(), indexName) == declared.end()) {
        stale.push_back(indexName);
      }
    }
  }
  for (const std::string& indexName : stale) {
    MDB_dbi dbi;
    const std::string dbName = "i/" + name + "/" + indexName;
    if (mdb_dbi_open(txn, dbName.c_str(), 0, &dbi) == MDB_SUCCESS) {
      lmdb::check(mdb_drop(txn, dbi, 1), "Dropping index");
    }
    lmdb::metaDel(txn, metaDbi, indexPrefix + indexName);
  }
  setUpComposites(setupTxn, progress);
}

// Before any index is built from the objects' table: where the objects lie at their places and
// the id table counts otherwise, the id table and the indexes are rebuilt from the places; where
// the program keeps another order (or none), the objects go back into the objects' table.
void CollectionCore::settleObjects(WriteTxn& wtxn, const std::optional<std::string>& held) {
  MDB_txn* txn = wtxn.handle();
  const std::string& name = schema_.name;
  const std::string heldKey = "held/" + name;
  const std::string heldWant = heldDefinition();
  auto placesLeft = [&] {
    MDB_stat ps;
    lmdb::check(mdb_stat(txn, placedDbi_, &ps), "Measuring", name);
    return ps.ms_entries != count(wtxn);
  };
  // Another count of places than of id-table entries in the same order: an entry damaged or
  // dropped, or a program that did not keep them wrote the file. The id table and the indexes
  // are rebuilt from the objects at their places as the mend rebuilds them.
  // A collection whose records were written afresh at this open (salvage) is rebuilt the same way.
  const bool salvaged = db_.salvagedAtOpen(name);
  if (placed_ && holder_ >= 0 && held == heldWant && (salvaged || placesLeft())) {
    rebuildEntries(wtxn);
    return;
  }
  // A changed order (or none) takes the objects back into the objects' table, before any index
  // is built from it. Where the record of the order is gone, a place is read as damage may have
  // left it: its id is taken where the object's own bytes name it.
  // An object kept aside leaves entries leading nowhere: they are rebuilt from the objects.
  std::size_t aside = 0;
  if (placed_ && (holder_ < 0 || held != heldWant)) {
    aside = unplaceObjects(txn, held && held->empty());
    lmdb::metaDel(txn, metaDbi_, heldKey);
  }
  if (salvaged || aside > 0) rebuildEntries(wtxn);
}

bool CollectionCore::holdsPlacedObjects(MDB_txn* txn) const {
  return lmdb::holdsEntries(txn, "o/" + schema_.name);
}

// The order the holding index places the objects in; empty without one.
std::string CollectionCore::heldDefinition() const {
  if (holder_ < 0) return {};
  const CompositeState& ix = composites_[std::size_t(holder_)];
  return compositeDefinition(ix.def, ix.props);
}

// The composite indexes (opened by setUp): one whose definition is new or changed is built
// from the objects (sorted, then appended); one no longer declared is dropped.
void CollectionCore::setUpComposites(WriteTxn& setupTxn, const BuildProgress& progress) {
  MDB_txn* txn = setupTxn.handle();
  const std::string& name = schema_.name;
  std::vector<std::string> declared;
  for (const CompositeState& ix : composites_) declared.push_back(ix.def.name);

  const std::string heldKey = "held/" + name;
  const std::string heldWant = heldDefinition();
  const std::string prefix = "composite/" + name + "/";
  std::vector<std::size_t> rebuild;
  const std::size_t objects = count(setupTxn);
  for (std::size_t i = 0; i < composites_.size(); ++i) {
    const std::string key = prefix + composites_[i].def.name;
    const std::string want = compositeDefinition(composites_[i].def, composites_[i].props) +
                             carriedDefinition(composites_[i]);
    // One entry per object; another count means a program that did not keep
    // the index wrote the file in between.
    MDB_stat st;
    lmdb::check(mdb_stat(txn, composites_[i].dbi, &st), "Measuring", composites_[i].def.name);
    if (lmdb::metaGet(txn, metaDbi_, key) != std::optional<std::string_view>(want) ||
        st.ms_entries != objects) {
      lmdb::check(mdb_drop(txn, composites_[i].dbi, 0), "Emptying index");
      lmdb::metaPut(txn, metaDbi_, key, want);
      rebuild.push_back(i);
    }
  }
  // Rebuilt in a repair of this open: each object is decoded as its entries are built, the proof
  // of the repair.
  const bool repairing = !rebuild.empty() && std::find(db_.repaired().begin(), db_.repaired().end(),
                                                       name) != db_.repaired().end();
  std::size_t undecoded = 0;
  buildComposites(txn, rebuild, progress, repairing ? &undecoded : nullptr);
  if (repairing) undecodedAtRebuild_ = undecoded;

  std::vector<std::string> stale;
  {
    lmdb::Cursor cur(txn, metaDbi_);
    MDB_val k = lmdb::val(prefix), v;
    for (bool ok = cur.get(k, v, MDB_SET_RANGE); ok; ok = cur.get(k, v, MDB_NEXT)) {
      std::string_view key(static_cast<const char*>(k.mv_data), k.mv_size);
      if (key.substr(0, prefix.size()) != prefix) break;
      std::string indexName(key.substr(prefix.size()));
      if (std::find(declared.begin(), declared.end(), indexName) == declared.end()) {
        stale.push_back(indexName);
      }
    }
  }
  for (const std::string& indexName : stale) {
    MDB_dbi dbi;
    const std::string dbName = "x/" + name + "/" + indexName;
    if (mdb_dbi_open(txn, dbName.c_str(), 0, &dbi) == MDB_SUCCESS) {
      lmdb::check(mdb_drop(txn, dbi, 1), "Dropping index");
    }
    lmdb::metaDel(txn, metaDbi_, prefix + indexName);
  }

  // The objects go to their places in the holding index's order, once.
  if (holder_ >= 0 && !placed_) {
    placeObjects(txn, progress);
    lmdb::metaPut(txn, metaDbi_, heldKey, heldWant);
  }
}

void CollectionCore::buildIndexes(WriteTxn& wtxn, std::span<const std::size_t> which) {
  if (which.empty()) return;
  MDB_txn* txn = wtxn.handle();
  std::vector<std::int64_t> ids;
  {
    lmdb::Cursor cur(txn, dataDbi_);
    MDB_val k, v;
    for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
      ids.push_back(lmdb::idFromKey(k));
    }
  }
  // One object at a time, copied: an index that replaces the holder of a value
  // writes the objects' pages meanwhile. In id order, each id goes at the end
  // of its key.
  std::vector<std::byte> copy;
  lmdb::MapRelease release(txn);
  for (const std::int64_t id : ids) {
    const lmdb::IdKey idk = lmdb::idKey(id);
    MDB_val k = lmdb::val(idk), v;
    const int rc = mdb_get(txn, dataDbi_, &k, &v);
    if (rc == MDB_NOTFOUND) continue;  // replaced meanwhile
    lmdb::check(rc, "Reading", schema_.name);
    const auto bytes = objectBytes(txn, v, id);
    if (!bytes) continue;  // left out until the entries are mended
    release.read(bytes->size());
    copy.assign(bytes->begin(), bytes->end());
    for (const std::size_t i : which) insertIndexEntry(wtxn, indexes_[i], id, copy, true);
  }
}

std::optional<std::string> CollectionCore::undecoded(std::int64_t id,
                                                     std::span<const std::byte> bytes) const {
  return decodeFault([&] {
    schema_.codec->decode(id, RecordReader::ownBytes(bytes), offsets_, embeddedOffsets());
  });
}

std::optional<bool> CollectionCore::namesId(std::int64_t id, std::span<const std::byte> bytes) const {
  std::optional<bool> named;
  const auto fault = decodeFault([&] {
    named = schema_.codec->namesId(id, RecordReader::ownBytes(bytes), offsets_, embeddedOffsets());
  });
  if (fault) return false;
  return named;
}

void CollectionCore::buildComposites(MDB_txn* txn, std::span<const std::size_t> which,
                                     const BuildProgress& progress, std::size_t* undecoded) {
  if (which.empty() && !undecoded) return;
  MDB_stat st;
  lmdb::check(mdb_stat(txn, dataDbi_, &st), "Counting", schema_.name);
  const std::size_t total = st.ms_entries;
  // (key, value) entries of every object, each index's of one width, sorted,
  // then written in order.
  std::vector<std::vector<unsigned char>> entries(which.size());
  for (std::size_t j = 0; j < which.size(); ++j) {
    entries[j].reserve(total * entryWidth(which[j], false));
  }
  {
    lmdb::Cursor cur(txn, dataDbi_);
    MDB_val k, v;
    IndexKey key;
    IndexValue value;
    std::size_t done = 0;
    lmdb::MapRelease release(txn);
    for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
      const std::int64_t id = lmdb::idFromKey(k);
      const auto bytes = objectBytes(txn, v, id);
      if (!bytes) continue;  // left out until the entries are mended
      release.read(bytes->size());
      if (undecoded && this->undecoded(id, *bytes)) ++*undecoded;
      const RecordReader reader = upkeepReader(*bytes);
      for (std::size_t j = 0; j < which.size(); ++j) {
        const CompositeState& ix = composites_[which[j]];
        ix.key(reader, key);
        ix.value(reader, id, value);
        entries[j].insert(entries[j].end(), key.data.begin(), key.data.begin() + long(key.size));
        entries[j].insert(entries[j].end(), value.data.begin(),
                          value.data.begin() + long(value.size));
      }
      if (progress && ++done % 4096 == 0) progress(done, total);
    }
  }
  putSorted(txn, entries, which);
  if (progress) progress(total, total);
}

void CollectionCore::putPlaced(MDB_txn* txn, const EntryList& list,
                               const std::vector<std::uint32_t>& order, std::size_t keySize,
                               std::size_t stride) const {
  if (order.empty()) return;
  const std::size_t width = keySize + 8;
  std::array<unsigned char, sizeof(IndexKey::data) + 8> place;
  auto placeAt = [&](std::uint32_t e) {
    const unsigned char* at = list.data() + std::size_t(e) * stride;
    std::memcpy(place.data(), at, keySize);
    std::memcpy(place.data() + keySize, at + keySize, 8);  // the value starts with the id
    return lmdb::val(place.data(), width);
  };
  lmdb::Cursor out(txn, placedDbi_);
  // Appended when they all lie after the places already taken (a first put).
  unsigned flags = 0;
  {
    MDB_val lk, lv;
    MDB_val first = placeAt(order.front());
    if (!out.get(lk, lv, MDB_LAST) || mdb_cmp(txn, placedDbi_, &lk, &first) < 0) {
      flags = MDB_APPEND;
    }
  }
  for (std::uint32_t e : order) {
    MDB_val k = placeAt(e);
    MDB_val v = bytesRefAt(list.data() + std::size_t(e) * stride + stride -
                           (sizeof(const void*) + sizeof(std::size_t)));
    lmdb::check(mdb_cursor_put(out.handle(), &k, &v, flags), "Writing", schema_.name);
  }
}

std::size_t CollectionCore::entryWidth(std::size_t i, bool withObjects) const {
  const CompositeState& ix = composites_[i];
  const bool refs = withObjects && placed_ && int(i) == holder_;
  return ix.keySize + ix.valueSize + (refs ? sizeof(const void*) + sizeof(std::size_t) : 0);
}

std::optional<std::span<const std::byte>> CollectionCore::objectBytes(MDB_txn* txn,
                                                                      const MDB_val& stored,
                                                                      std::int64_t id) const {
  if (!placed_) return lmdb::bytesOf(stored);
  // A place ends with its object's id.
  const lmdb::IdKey idk = lmdb::idKey(id);
  if (stored.mv_size < 8 ||
      std::memcmp(static_cast<const unsigned char*>(stored.mv_data) + stored.mv_size - 8,
                  idk.data(), 8) != 0) {
    return std::nullopt;
  }
  MDB_val place = stored, v;
  const int rc = mdb_get(txn, placedDbi_, &place, &v);
  if (rc == MDB_NOTFOUND) return std::nullopt;
  lmdb::check(rc, "Reading", schema_.name);
  return lmdb::bytesOf(v);
}

void CollectionCore::leaveOutUnreached(std::int64_t id) const {
  db_.leaveOut(schema_.name, id, std::string("its entries do not lead to it"));
}

bool CollectionCore::holds(const CompositeState& ix) const {
  return placed_ && &ix == &composites_[std::size_t(holder_)];
}

std::int64_t CollectionCore::idOfPlace(const MDB_val& place, const CompositeState& ix) {
  if (place.mv_size != ix.keySize + 8) {
    throw FormatError("A malformed place in index \"" + ix.def.name + "\"");
  }
  return lmdb::idFromKey(MDB_val{8, static_cast<unsigned char*>(place.mv_data) + ix.keySize});
}

std::size_t CollectionCore::placeOf(const RecordReader& r, std::int64_t id, IndexKey& out) const {
  composites_[std::size_t(holder_)].key(r, out);
  const lmdb::IdKey idk = lmdb::idKey(id);
  std::memcpy(out.data.data() + out.size, idk.data(), idk.size());
  out.size += idk.size();
  return out.size;
}

void CollectionCore::placeObjects(MDB_txn* txn, const BuildProgress& progress) {
  const std::string placedName = "o/" + schema_.name;
  lmdb::check(mdb_dbi_open(txn, placedName.c_str(), MDB_CREATE, &placedDbi_), "Opening",
              schema_.name);
  {
    // The first placing of the objects: never over objects the file holds at their places.
    MDB_stat placedStat{};
    lmdb::check(mdb_stat(txn, placedDbi_, &placedStat), "Measuring", schema_.name);
    if (placedStat.ms_entries > 0) {
      throw CatalogueError("The objects of \"" + schema_.name +
                           "\" would be placed over the objects the file holds at their places");
    }
  }
  const std::size_t width = composites_[std::size_t(holder_)].keySize + 8;
  // Every object's place, sorted; the objects then written in that order.
  std::vector<unsigned char> places;
  MDB_stat st;
  lmdb::check(mdb_stat(txn, dataDbi_, &st), "Counting", schema_.name);
  const std::size_t total = st.ms_entries;
  places.reserve(total * width);
  {
    lmdb::Cursor cur(txn, dataDbi_);
    MDB_val k, v;
    IndexKey place;
    for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
      placeOf(upkeepReader(lmdb::bytesOf(v)), lmdb::idFromKey(k), place);
      places.insert(places.end(), place.data.begin(), place.data.begin() + long(width));
    }
  }
  std::vector<std::uint32_t> order(places.size() / width);
  for (std::size_t e = 0; e < order.size(); ++e) order[e] = std::uint32_t(e);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::memcmp(places.data() + a * width, places.data() + b * width, width) < 0;
  });
  {
    // Read through a cursor, which keeps the object's page in place while it
    // is copied.
    lmdb::Cursor objects(txn, dataDbi_);
    lmdb::Cursor out(txn, placedDbi_);
    std::size_t done = 0;
    for (std::uint32_t e : order) {
      unsigned char* at = places.data() + std::size_t(e) * width;
      MDB_val id = lmdb::val(at + width - 8, 8), v;
      if (!objects.get(id, v, MDB_SET)) throw ObjectDbError("Placing a missing object");
      MDB_val k = lmdb::val(at, width);
      lmdb::check(mdb_cursor_put(out.handle(), &k, &v, MDB_APPEND), "Writing", schema_.name);
      if (progress && ++done % 4096 == 0) progress(done, total);
    }
  }
  for (std::uint32_t e : order) {
    unsigned char* at = places.data() + std::size_t(e) * width;
    MDB_val id = lmdb::val(at + width - 8, 8), v = lmdb::val(at, width);
    lmdb::check(mdb_put(txn, dataDbi_, &id, &v, 0), "Writing", schema_.name);
  }
  placed_ = true;
  if (progress && total) progress(total, total);
}

void CollectionCore::putSorted(MDB_txn* txn, std::vector<EntryList>& lists,
                               std::span<const std::size_t> indexes, bool withObjects) const {
  for (std::size_t j = 0; j < indexes.size(); ++j) {
    EntryList& list = lists[j];
    if (list.empty()) continue;
    const CompositeState& ix = composites_[indexes[j]];
    const std::size_t stride = entryWidth(indexes[j], withObjects);
    const std::size_t compared = ix.keySize + ix.valueSize;
    std::vector<std::uint32_t> order(list.size() / stride);
    for (std::size_t e = 0; e < order.size(); ++e) order[e] = std::uint32_t(e);
    // Key first, then the value, which starts with the id.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return std::memcmp(list.data() + a * stride, list.data() + b * stride, compared) < 0;
    });
    for (std::uint32_t e : order) {
      unsigned char* at = list.data() + e * stride;
      MDB_val k = lmdb::val(at, ix.keySize), v = lmdb::val(at + ix.keySize, ix.valueSize);
      lmdb::check(mdb_put(txn, ix.dbi, &k, &v, MDB_APPENDDUP), "Writing index", ix.def.name);
    }
    if (stride > compared) putPlaced(txn, list, order, ix.keySize, stride);
    list.clear();
  }
}

// Adds (key of the object's value, id) to one index, refusing a value that
// another object holds in a unique index (or replacing that object). above:
// the id is above every id of the index, so it goes at the end of its key.
void CollectionCore::insertIndexEntry(WriteTxn& wtxn, const IndexState& ix, std::int64_t id,
                                      std::span<const std::byte> bytes, bool above) {
  MDB_txn* txn = wtxn.handle();
  const RecordReader reader = upkeepReader(bytes);
  const Scalar value = upkeepScalar(reader, *ix.prop);
  IndexKey key;
  std::string scratch;
  ix.key(value, key, scratch);
  MDB_val k = key.val();
  const lmdb::IdKey idk = lmdb::idKey(id);

  if (ix.def.unique && !ix.isNull(value)) {
    std::vector<std::int64_t> holders;
    {
      lmdb::Cursor cur(txn, ix.dbi);
      MDB_val ck = k, cv;
      for (bool ok = cur.get(ck, cv, MDB_SET_KEY); ok; ok = cur.get(ck, cv, MDB_NEXT_DUP)) {
        const std::int64_t other = lmdb::idFromKey(cv);
        if (other != id) holders.push_back(other);
      }
    }
    for (std::int64_t other : holders) {
      // Equal keys of hashed or truncated texts may hold different values.
      auto otherBytes = getBytes(wtxn, other);
      if (!otherBytes) continue;
      if (!sameValue(ix, value, upkeepScalar(upkeepReader(*otherBytes), *ix.prop))) continue;
      if (!ix.def.replace) {
        throw UniqueViolation("Unique index \"" + ix.def.name + "\" of \"" + schema_.name +
                              "\": object " + std::to_string(other) +
                              " already holds the value of object " + std::to_string(id));
      }
      remove(wtxn, other);
    }
  }
  MDB_val v = lmdb::val(idk);
  lmdb::check(mdb_put(txn, ix.dbi, &k, &v, above ? MDB_APPENDDUP : 0), "Writing index",
              ix.def.name);
}

std::optional<std::span<const std::byte>> CollectionCore::getBytes(const Txn& txn,
                                                                   std::int64_t id) const {
  const lmdb::IdKey idk = lmdb::idKey(id);
  MDB_val k = lmdb::val(idk), v;
  const int rc = mdb_get(txn.handle(), dataDbi_, &k, &v);
  if (rc == MDB_NOTFOUND) return std::nullopt;
  lmdb::check(rc, "Reading", schema_.name);
  const auto bytes = objectBytes(txn.handle(), v, id);
  if (!bytes) leaveOutUnreached(id);
  return bytes;
}

void CollectionCore::removeIndexEntries(WriteTxn& wtxn, std::int64_t id,
                                        std::span<const std::byte> bytes) {
  if (indexes_.empty() && composites_.empty()) return;
  MDB_txn* txn = wtxn.handle();
  // Keys first: the bytes may move once an index changes (or its place goes).
  std::vector<IndexKey>& keys = keyScratch_;
  keys.resize(indexes_.size() + composites_.size());
  std::string scratch;
  const RecordReader reader = upkeepReader(bytes);
  for (std::size_t i = 0; i < indexes_.size(); ++i) {
    indexes_[i].key(upkeepScalar(reader, *indexes_[i].prop), keys[i], scratch);
  }
  std::vector<IndexValue>& values = valueScratch_;
  values.resize(composites_.size());
  for (std::size_t i = 0; i < composites_.size(); ++i) {
    composites_[i].key(reader, keys[indexes_.size() + i]);
    composites_[i].value(reader, id, values[i]);
  }
  IndexKey place;
  if (placed_) placeOf(reader, id, place);
  const lmdb::IdKey idk = lmdb::idKey(id);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const bool composite = i >= indexes_.size();
    const MDB_dbi dbi = composite ? composites_[i - indexes_.size()].dbi : indexes_[i].dbi;
    MDB_val k = keys[i].val();
    MDB_val v = composite ? values[i - indexes_.size()].val() : lmdb::val(idk);
    const std::string& name =
        composite ? composites_[i - indexes_.size()].def.name : indexes_[i].def.name;
    const int rc = mdb_del(txn, dbi, &k, &v);
    if (rc == MDB_NOTFOUND) {
      dropEntriesOf(txn, dbi, id, composite, name);
    } else {
      lmdb::check(rc, "Writing index", name);
    }
  }
  if (placed_) {
    MDB_val k = place.val();
    int rc = mdb_del(txn, placedDbi_, &k, nullptr);
    if (rc == MDB_NOTFOUND) {
      // The place the objects' table names.
      MDB_val ik = lmdb::val(idk), stored;
      if (mdb_get(txn, dataDbi_, &ik, &stored) == MDB_SUCCESS &&
          stored.mv_size <= place.data.size()) {
        std::memcpy(place.data.data(), stored.mv_data, stored.mv_size);
        place.size = stored.mv_size;
        k = place.val();
        rc = mdb_del(txn, placedDbi_, &k, nullptr);
      }
    }
    if (rc != MDB_NOTFOUND) lmdb::check(rc, "Writing", schema_.name);
  }
}

void CollectionCore::storeOne(WriteTxn& wtxn, std::int64_t id, std::span<const std::byte> bytes,
                              bool above, std::vector<EntryList>* deferred, bool deferObjects) {
  MDB_txn* txn = wtxn.handle();
  const lmdb::IdKey idk = lmdb::idKey(id);
  IndexKey place;
  if (placed_) placeOf(upkeepReader(bytes), id, place);
  if (!above) {
    // The stored object: at the new bytes' place when it has not moved (one
    // lookup), else through the objects' table.
    std::optional<std::span<const std::byte>> old;
    if (placed_) {
      MDB_val pk = place.val(), pv;
      const int rc = mdb_get(txn, placedDbi_, &pk, &pv);
      if (rc != MDB_NOTFOUND) lmdb::check(rc, "Reading", schema_.name);
      if (rc == MDB_SUCCESS) old = lmdb::bytesOf(pv);
    }
    if (!old) old = getBytes(wtxn, id);
    if (old) {
      // The same bytes again (a pull of unchanged records): no page is written.
      if (sameBytes(*old, bytes)) return;
      removeIndexEntries(wtxn, id, *old);
    }
  }
  for (const IndexState& ix : indexes_) insertIndexEntry(wtxn, ix, id, bytes, above);
  if (!composites_.empty()) {
    const RecordReader reader = upkeepReader(bytes);
    IndexKey key;
    IndexValue value;
    for (std::size_t i = 0; i < composites_.size(); ++i) {
      const CompositeState& ix = composites_[i];
      ix.key(reader, key);
      ix.value(reader, id, value);
      if (above && deferred) {
        EntryList& list = (*deferred)[i];
        list.insert(list.end(), key.data.begin(), key.data.begin() + long(key.size));
        list.insert(list.end(), value.data.begin(), value.data.begin() + long(value.size));
        if (deferObjects && placed_ && int(i) == holder_) appendBytesRef(list, bytes);
        continue;
      }
      MDB_val k = key.val(), v = value.val();
      lmdb::check(mdb_put(txn, ix.dbi, &k, &v, above ? MDB_APPENDDUP : 0), "Writing index",
                  ix.def.name);
    }
  }
  MDB_val k = lmdb::val(idk), v = lmdb::val(bytes.data(), bytes.size());
  if (placed_) {
    // The object at its place; the objects' table leads there.
    if (!(above && deferred && deferObjects)) {
      MDB_val pk = place.val();
      lmdb::check(mdb_put(txn, placedDbi_, &pk, &v, 0), "Writing", schema_.name);
    }
    v = place.val();
  }
  lmdb::check(mdb_put(txn, dataDbi_, &k, &v, above ? MDB_APPEND : 0), "Writing", schema_.name);
  wtxn.noteStored(schema_.name, id);
}

std::optional<std::int64_t> CollectionCore::lastId(const Txn& txn) const {
  lmdb::Cursor cur(txn.handle(), dataDbi_);
  MDB_val k, v;
  if (!cur.get(k, v, MDB_LAST)) return std::nullopt;
  return lmdb::idFromKey(k);
}

std::int64_t CollectionCore::nextId(const Txn& txn) const {
  std::int64_t last = lastId(txn).value_or(kNullLong);
  const std::string seqKey = "seq/" + schema_.name;
  if (auto seq = lmdb::metaGet(txn.handle(), metaDbi_, seqKey); seq && seq->size() == 8) {
    std::int64_t stored;
    std::memcpy(&stored, seq->data(), 8);
    last = std::max(last, stored);
  }
  if (last == std::numeric_limits<std::int64_t>::max()) {
    throw ObjectDbError("No free object id left in \"" + schema_.name + "\"");
  }
  return last < 0 ? 1 : last + 1;
}

void CollectionCore::storeAll(WriteTxn& txn, const std::byte* area,
                              std::span<const Pending> objects, std::vector<std::int64_t>& ids) {
  try {
    ids.clear();
    ids.reserve(objects.size());
    // The next free id, looked up once an object asks for one; 0 before that,
    // and after kMax was given.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t next = 0;
    bool looked = false;
    std::int64_t lastAssigned = 0;
    // The highest stored id: an object above it is new (no old object to take
    // out of the indexes) and goes at the end of the trees, which then fill
    // their pages instead of splitting them in halves.
    std::optional<std::int64_t> top = lastId(txn);
    // The composite entries of objects new to the collection are put after
    // the objects, sorted: each index then fills its pages one after another
    // in key order, instead of splitting them at random places of the file.
    std::vector<EntryList> deferred;
    std::vector<std::size_t> every;
    // Objects new to the collection go to their places sorted too, unless a
    // unique index may need to read one of this put before then.
    const bool deferObjects =
        placed_ && std::none_of(indexes_.begin(), indexes_.end(),
                                [](const IndexState& ix) { return ix.def.unique; });
    if (objects.size() > 1) {
      deferred.resize(composites_.size());
      for (std::size_t i = 0; i < composites_.size(); ++i) every.push_back(i);
    }
    for (const Pending& p : objects) {
      std::int64_t id = p.id;
      if (id == kAutoIncrement) {
        if (!looked) {
          next = nextId(txn);
          looked = true;
        }
        if (next == 0) throw ObjectDbError("No free object id left in \"" + schema_.name + "\"");
        id = lastAssigned = next;
        next = id == kMax ? 0 : id + 1;
      } else if (looked && next != 0 && id >= next) {
        next = id == kMax ? 0 : id + 1;
      }
      const bool above = !top || id > *top;
      // An object replaced takes its old entries out: every entry is in first.
      if (!above) putSorted(txn.handle(), deferred, every, deferObjects);
      storeOne(txn, id, {area + p.offset, p.length}, above, deferred.empty() ? nullptr : &deferred,
               deferObjects);
      if (above) top = id;
      ids.push_back(id);
    }
    putSorted(txn.handle(), deferred, every, deferObjects);
    if (lastAssigned > 0) {
      char buf[8];
      std::memcpy(buf, &lastAssigned, 8);
      lmdb::metaPut(txn.handle(), metaDbi_, "seq/" + schema_.name, std::string_view(buf, 8));
    }
  } catch (...) {
    txn.markFailed();
    throw;
  }
}

std::vector<char> CollectionCore::storedAlready(
    const Txn& txn, std::span<const std::int64_t> ids,
    const std::function<bool(std::size_t, const RecordReader&)>& same) const {
  std::vector<char> kept;
  if (std::any_of(indexes_.begin(), indexes_.end(),
                  [](const IndexState& ix) { return ix.def.unique && ix.def.replace; })) {
    return kept;
  }
  const std::optional<std::int64_t> top = lastId(txn);
  if (!top) return kept;
  // An id given twice is written each time, in turn.
  std::vector<std::int64_t> twice;
  if (std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<>()) != ids.end()) {
    std::vector<std::int64_t> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    for (auto at = sorted.begin(); (at = std::adjacent_find(at, sorted.end())) != sorted.end();) {
      twice.push_back(*at);
      at = std::upper_bound(at, sorted.end(), *at);
    }
  }
  kept.assign(ids.size(), 0);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::int64_t id = ids[i];
    if (id == kAutoIncrement || id > *top) continue;
    if (!twice.empty() && std::binary_search(twice.begin(), twice.end(), id)) continue;
    const auto bytes = getBytes(txn, id);
    if (!bytes) continue;
    try {
      kept[i] = same(i, RecordReader::ownBytes(*bytes));
    } catch (const ObjectDbError&) {
      // A malformed stored object is written anew.
    }
  }
  return kept;
}

bool CollectionCore::remove(WriteTxn& txn, std::int64_t id) {
  try {
    auto old = getBytes(txn, id);
    if (!old) return false;
    removeIndexEntries(txn, id, *old);
    const lmdb::IdKey idk = lmdb::idKey(id);
    MDB_val k = lmdb::val(idk);
    lmdb::check(mdb_del(txn.handle(), dataDbi_, &k, nullptr), "Deleting from", schema_.name);
    txn.noteStored(schema_.name, id);
    return true;
  } catch (...) {
    txn.markFailed();
    throw;
  }
}

std::size_t CollectionCore::removeAll(WriteTxn& txn, std::span<const std::int64_t> ids) {
  std::size_t n = 0;
  for (std::int64_t id : ids) n += remove(txn, id) ? 1 : 0;
  return n;
}

void CollectionCore::clear(WriteTxn& txn) {
  try {
    lmdb::check(mdb_drop(txn.handle(), dataDbi_, 0), "Clearing", schema_.name);
    if (placed_) lmdb::check(mdb_drop(txn.handle(), placedDbi_, 0), "Clearing", schema_.name);
    for (const IndexState& ix : indexes_) {
      lmdb::check(mdb_drop(txn.handle(), ix.dbi, 0), "Clearing index", ix.def.name);
    }
    for (const CompositeState& ix : composites_) {
      lmdb::check(mdb_drop(txn.handle(), ix.dbi, 0), "Clearing index", ix.def.name);
    }
    txn.noteCleared(schema_.name);
  } catch (...) {
    txn.markFailed();
    throw;
  }
}

std::size_t CollectionCore::count(const Txn& txn) const {
  MDB_stat st;
  lmdb::check(mdb_stat(txn.handle(), dataDbi_, &st), "Counting", schema_.name);
  return st.ms_entries;
}

std::uint64_t CollectionCore::sizeInBytes(const Txn& txn, bool includeIndexes) const {
  auto pages = [&](MDB_dbi dbi) {
    MDB_stat st;
    lmdb::check(mdb_stat(txn.handle(), dbi, &st), "Measuring", schema_.name);
    return std::uint64_t(st.ms_branch_pages + st.ms_leaf_pages + st.ms_overflow_pages) *
           st.ms_psize;
  };
  std::uint64_t total = pages(dataDbi_);
  if (placed_) total += pages(placedDbi_);
  if (includeIndexes) {
    for (const IndexState& ix : indexes_) total += pages(ix.dbi);
    for (const CompositeState& ix : composites_) total += pages(ix.dbi);
  }
  return total;
}

}  // namespace zelvora::objectdb
