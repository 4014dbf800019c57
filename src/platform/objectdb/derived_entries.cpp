// Entries derived from the objects (the id table of a collection whose objects lie at their
// places, and its indexes): compared with the objects by the check, rebuilt from them by the
// mend.

#include <lmdb.h>
#include <xxhash.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/log.h"
#include "platform/objectdb/collection_internal.h"
#include "platform/objectdb/file_check.h"
#include "platform/objectdb/lmdb_support.h"
#include "platform/objectdb/object_db.h"
#include "platform/objectdb/transaction.h"
#include "platform/objectdb/type_layout.h"

namespace zelvora::objectdb {

namespace {

// One entry as bytes: the key's length, the key, the value.
std::string derivedEntry(const void* key, std::size_t keySize, const void* value,
                       std::size_t valueSize) {
  std::string e;
  e.reserve(2 + keySize + valueSize);
  e.push_back(char(keySize & 0xFF));
  e.push_back(char(keySize >> 8));
  e.append(static_cast<const char*>(key), keySize);
  e.append(static_cast<const char*>(value), valueSize);
  return e;
}

std::string derivedEntry(const MDB_val& k, const MDB_val& v) {
  return derivedEntry(k.mv_data, k.mv_size, v.mv_data, v.mv_size);
}

// The object id in the first 8 bytes of `v`, or in its last 8 (a place); none when it is shorter.
std::optional<std::int64_t> idWithin(const MDB_val& v, bool last = false) {
  if (v.mv_size < 8) return std::nullopt;
  const auto* at = static_cast<const unsigned char*>(v.mv_data) + (last ? v.mv_size - 8 : 0);
  return lmdb::idFromKey(MDB_val{8, const_cast<unsigned char*>(at)});
}

// Entries of one table: those the objects give, and those stored.
struct DerivedEntries {
  std::vector<std::string> want;
  std::vector<std::string> have;

  // Entries stored that no object gives, and entries an object gives that are not stored.
  std::size_t differences() {
    std::sort(want.begin(), want.end());
    std::sort(have.begin(), have.end());
    std::size_t n = 0;
    auto w = want.begin();
    auto h = have.begin();
    while (w != want.end() && h != have.end()) {
      if (*w == *h) {
        ++w;
        ++h;
      } else if (*w < *h) {
        ++w;
        ++n;
      } else {
        ++h;
        ++n;
      }
    }
    return n + std::size_t(want.end() - w) + std::size_t(have.end() - h);
  }
};

std::string hexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    out.push_back(kDigits[(static_cast<unsigned char>(c) >> 4) & 0xF]);
    out.push_back(kDigits[static_cast<unsigned char>(c) & 0xF]);
  }
  return out;
}

}  // namespace

bool CollectionCore::attachStored(MDB_txn* txn, unsigned metaDbi,
                                  const std::vector<std::string>& unread) {
  const std::string& name = schema_.name;
  metaDbi_ = metaDbi;
  const auto isUnread = [&](const std::string& db) {
    return std::find(unread.begin(), unread.end(), db) != unread.end();
  };
  const std::optional<std::string_view> held = lmdb::metaGet(txn, metaDbi, "held/" + name);
  // A database left unread keeps no handle (0): its entries are compared with nothing.
  const bool idTableUnread = held && isUnread("c/" + name);
  MDB_dbi objects = 0;
  if (!idTableUnread) {
    const int rc = mdb_dbi_open(txn, ("c/" + name).c_str(), 0, &objects);
    if (rc == MDB_NOTFOUND) return false;  // a collection the file does not hold yet
    lmdb::check(rc, "Opening", name);
  }
  dataDbi_ = objects;
  // The slots as the file lays them out; what it does not know yet gets slots after its own,
  // which no stored object reaches.
  TypeLayout layout =
      TypeLayout::decode(provenMeta(txn, metaDbi, "layout/c/" + name).bytes.value_or(""));
  const std::vector<std::uint32_t> slots = layout.assign(schema_.properties, name);
  describe(slots, layout.staticSize());

  // Objects at their places whose order the file no longer names are read at their places too.
  placed_ = held.has_value() || holdsPlacedObjects(txn);
  if (placed_) {
    lmdb::check(mdb_dbi_open(txn, ("o/" + name).c_str(), 0, &placedDbi_), "Opening", name);
  }
  // Only the indexes kept as the program defines them: the others are built afresh at open.
  auto stored = [&](const std::string& definitionKey, const std::string& want,
                    const std::string& dbName, MDB_dbi& dbi) {
    if (lmdb::metaGet(txn, metaDbi, definitionKey) != std::optional<std::string_view>(want)) {
      return false;
    }
    if (isUnread(dbName)) return true;
    const int opened = mdb_dbi_open(txn, dbName.c_str(), 0, &dbi);
    if (opened == MDB_NOTFOUND) return false;
    lmdb::check(opened, "Opening index", dbName);
    return true;
  };
  std::erase_if(indexes_, [&](IndexState& ix) {
    return !stored("index/" + name + "/" + ix.def.name, indexDefinition(ix.def, *ix.prop),
                   "i/" + name + "/" + ix.def.name, ix.dbi);
  });
  const std::string heldWant = heldDefinition();
  const bool heldAsDefined = held && *held == heldWant;
  std::vector<CompositeState> kept;
  int keptHolder = -1;
  for (std::size_t i = 0; i < composites_.size(); ++i) {
    CompositeState& ix = composites_[i];
    if (!stored("composite/" + name + "/" + ix.def.name,
                compositeDefinition(ix.def, ix.props) + carriedDefinition(ix),
                "x/" + name + "/" + ix.def.name, ix.dbi)) {
      continue;
    }
    if (int(i) == holder_ && heldAsDefined) keptHolder = int(kept.size());
    kept.push_back(std::move(ix));
  }
  composites_ = std::move(kept);
  holder_ = keptHolder;
  if (idTableUnread && holder_ < 0) {
    // The places alone cannot rebuild it: they lie in another order than the program's.
    throw ObjectDbError("The id table of \"" + name + "\" is damaged, and its objects lie in an "
                        "order it cannot be rebuilt from");
  }
  return true;
}

CollectionCore::EntryCheck CollectionCore::checkEntries(MDB_txn* txn, bool decode) const {
  EntryCheck out;
  // Where the objects lie at their places and the order is known, each object's place and
  // its entry in the id table are derived from it as well.
  const bool atPlaces = placed_ && holder_ >= 0;
  const std::size_t placeSize = atPlaces ? composites_[std::size_t(holder_)].keySize + 8 : 0;
  std::vector<DerivedEntries> tables((atPlaces ? 1 : 0) + indexes_.size() + composites_.size());
  // Objects that do not decode are judged by neither side: their bytes may have changed since.
  std::unordered_set<std::int64_t> unread;
  IndexKey key;
  IndexValue value;
  std::string scratch;
  auto derive = [&](std::int64_t id, std::span<const std::byte> bytes, const MDB_val* place) {
    if (decode) {
      if (std::optional<std::string> fault = undecoded(id, bytes)) {
        if (!out.undecodable) out.undecodable.emplace(id, std::move(*fault));
        unread.insert(id);
        out.undecoded.push_back(id);
        return;
      }
    }
    const RecordReader reader = upkeepReader(bytes);
    const lmdb::IdKey idk = lmdb::idKey(id);
    std::size_t t = 0;
    if (atPlaces) {
      placeOf(reader, id, key);
      if (place->mv_size != key.size || std::memcmp(place->mv_data, key.data.data(), key.size) != 0) {
        ++out.wrong;  // not at the place its values give
      }
      if (dataDbi_) {
        tables[t].want.push_back(derivedEntry(idk.data(), idk.size(), key.data.data(), key.size));
      }
      ++t;
    }
    for (const IndexState& ix : indexes_) {
      ix.key(upkeepScalar(reader, *ix.prop), key, scratch);
      if (ix.dbi) {
        tables[t].want.push_back(derivedEntry(key.data.data(), key.size, idk.data(), idk.size()));
      }
      ++t;
    }
    for (const CompositeState& ix : composites_) {
      ix.key(reader, key);
      ix.value(reader, id, value);
      if (ix.dbi) {
        tables[t].want.push_back(
            derivedEntry(key.data.data(), key.size, value.data.data(), value.size));
      }
      ++t;
    }
  };
  {
    lmdb::Cursor cur(txn, atPlaces ? placedDbi_ : dataDbi_);
    lmdb::MapRelease release(txn);
    MDB_val k, v;
    for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
      release.read(v.mv_size);
      if (atPlaces) {
        if (k.mv_size != placeSize) {
          ++out.wrong;  // a malformed place
          continue;
        }
        derive(*idWithin(k, true), lmdb::bytesOf(v), &k);
        continue;
      }
      const std::optional<std::int64_t> id = k.mv_size == 8 ? idWithin(k) : std::nullopt;
      const auto bytes = id ? objectBytes(txn, v, *id) : std::nullopt;
      if (!bytes) {
        ++out.wrong;  // a malformed id, or an entry leading nowhere
        continue;
      }
      derive(*id, *bytes, nullptr);
    }
  }
  // The entries stored, each naming its object's id in its key or at the start of its value.
  auto stored = [&](DerivedEntries& table, MDB_dbi dbi, bool idInKey) {
    if (!dbi) return;  // left unread
    lmdb::Cursor cur(txn, dbi);
    MDB_val k, v;
    for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
      const std::optional<std::int64_t> id = idWithin(idInKey ? k : v);
      if (id && unread.contains(*id)) continue;
      table.have.push_back(derivedEntry(k, v));
    }
  };
  std::size_t t = 0;
  if (atPlaces) stored(tables[t++], dataDbi_, true);
  for (const IndexState& ix : indexes_) stored(tables[t++], ix.dbi, false);
  for (const CompositeState& ix : composites_) stored(tables[t++], ix.dbi, false);
  for (DerivedEntries& table : tables) out.wrong += table.differences();
  return out;
}

void CollectionCore::proveFrom(const Txn& txn, const std::vector<std::int64_t>& undecoded) {
  std::size_t still = 0;
  for (const std::int64_t id : undecoded) {
    const lmdb::IdKey idk = lmdb::idKey(id);
    MDB_val k = lmdb::val(idk), v;
    if (mdb_get(txn.handle(), dataDbi_, &k, &v) == MDB_SUCCESS) ++still;
  }
  undecodedAtRebuild_ = still;
}

std::size_t CollectionCore::rebuildEntries(WriteTxn& wtxn, bool decode) {
  try {
    MDB_txn* txn = wtxn.handle();
    const std::size_t aside = placed_ ? settlePlaces(txn) : setAsideMalformedIds(txn);
    // The entries derived from the objects, rebuilt from them.
    if (placed_) lmdb::check(mdb_drop(txn, dataDbi_, 0), "Clearing", schema_.name);
    for (const IndexState& ix : indexes_) {
      lmdb::check(mdb_drop(txn, ix.dbi, 0), "Clearing index", ix.def.name);
    }
    for (const CompositeState& ix : composites_) {
      lmdb::check(mdb_drop(txn, ix.dbi, 0), "Clearing index", ix.def.name);
    }
    if (placed_) {
      // The id table from the places, in id order.
      const std::size_t width = composites_[std::size_t(holder_)].keySize + 8;
      std::vector<unsigned char> places;
      {
        lmdb::Cursor cur(txn, placedDbi_);
        MDB_val k, v;
        for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
          const auto* at = static_cast<const unsigned char*>(k.mv_data);
          places.insert(places.end(), at, at + width);
        }
      }
      std::vector<std::uint32_t> order(places.size() / width);
      for (std::size_t e = 0; e < order.size(); ++e) order[e] = std::uint32_t(e);
      auto idAt = [&](std::uint32_t e) {
        return lmdb::idFromKey(MDB_val{8, places.data() + std::size_t(e) * width + width - 8});
      };
      std::sort(order.begin(), order.end(),
                [&](std::uint32_t a, std::uint32_t b) { return idAt(a) < idAt(b); });
      for (const std::uint32_t e : order) {
        unsigned char* at = places.data() + std::size_t(e) * width;
        MDB_val k = lmdb::val(at + width - 8, 8), v = lmdb::val(at, width);
        lmdb::check(mdb_put(txn, dataDbi_, &k, &v, MDB_APPEND), "Writing", schema_.name);
      }
    }
    std::vector<std::size_t> every(indexes_.size());
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = i;
    buildIndexes(wtxn, every);
    every.resize(composites_.size());
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = i;
    // Each object is decoded once, as its entries are built: the proof of the repair.
    std::size_t undecoded = 0;
    buildComposites(txn, every, {}, decode ? &undecoded : nullptr);
    if (decode) {
      undecodedAtRebuild_ = undecoded;
      decodedWhole_ = undecoded == 0;
    }
    wtxn.noteCleared(schema_.name);
    db_.noteRepaired(schema_.name);
    logLine("The entries of \"" + schema_.name + "\" did not match its records: rebuilt from " +
            std::to_string(count(wtxn)) + " records" +
            (aside ? ", " + std::to_string(aside) + " left out" : std::string()));
    return aside;
  } catch (...) {
    wtxn.markFailed();
    throw;
  }
}

namespace {

constexpr std::string_view kAside = "left/";
// The most of an object's key a set-aside name holds in hex.
constexpr std::size_t kNamedKeyBytes = 200;

}  // namespace

// An object set aside, in the metadata: under "left/<collection>/<its key's first bytes in
// hex>+<hash of the value>", the value its key's length (2 bytes), its whole key, then its bytes.
// The same object set aside again takes the same name; another one, another name, whatever key
// it shares (a number follows a name that holds another value already).
void keepAside(MDB_txn* txn, unsigned meta, const std::string& collection, std::string_view key,
               std::string_view bytes) {
  std::string value;
  value.reserve(2 + key.size() + bytes.size());
  value.push_back(char(key.size() & 0xFF));
  value.push_back(char(key.size() >> 8));
  value.append(key);
  value.append(bytes);
  const std::string prefix = std::string(kAside) + collection + "/";
  const std::size_t room = (kLongestKey - prefix.size() - 1 - 16 - 4) / 2;
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(XXH3_64bits(value.data(), value.size())));
  const std::string base =
      prefix + hexOf(key.substr(0, std::min({key.size(), room, kNamedKeyBytes}))) + "+" + hash;
  std::string name = base;
  for (int n = 2;; ++n) {
    const std::optional<std::string_view> held = lmdb::metaGet(txn, meta, name);
    if (!held || *held == value) break;
    name = base + "." + std::to_string(n);
  }
  lmdb::metaPut(txn, meta, name, value);
}

namespace {

// The object under `key` of `dbi`, set aside and removed from it.
void setAside(MDB_txn* txn, unsigned meta, MDB_dbi dbi, const std::string& collection,
              const std::string& key) {
  MDB_val k = lmdb::val(key), v;
  lmdb::check(mdb_get(txn, dbi, &k, &v), "Reading", collection);
  keepAside(txn, meta, collection, key, std::string(static_cast<const char*>(v.mv_data), v.mv_size));
  k = lmdb::val(key);
  lmdb::check(mdb_del(txn, dbi, &k, nullptr), "Writing", collection);
}

std::optional<std::string> fromHex(std::string_view hex) {
  const auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]);
    const int low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(char(high << 4 | low));
  }
  return out;
}

// A set-aside entry read back; none for a name of no such entry. Entries of the earlier form
// ("left/<collection>/<the key's first 200 bytes in hex>[.<n>]", the bytes alone) are read too.
std::optional<ObjectDb::SetAside> readAside(std::string_view name, std::string_view value) {
  if (!name.starts_with(kAside)) return std::nullopt;
  name.remove_prefix(kAside.size());
  const std::size_t slash = name.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  ObjectDb::SetAside out{std::string(name.substr(0, slash)), {}, {}};
  const std::string_view rest = name.substr(slash + 1);
  if (rest.find('+') != std::string_view::npos) {
    if (value.size() < 2) return std::nullopt;
    const std::size_t keySize =
        std::size_t(static_cast<unsigned char>(value[0])) |
        std::size_t(static_cast<unsigned char>(value[1])) << 8;
    if (value.size() < 2 + keySize) return std::nullopt;
    out.key = value.substr(2, keySize);
    out.bytes = value.substr(2 + keySize);
    return out;
  }
  std::optional<std::string> key = fromHex(rest.substr(0, rest.find('.')));
  if (!key) return std::nullopt;
  out.key = std::move(*key);
  out.bytes = value;
  return out;
}

// Every set-aside entry of `collection` (of every collection when empty), each as its name and
// what it holds.
std::vector<std::pair<std::string, ObjectDb::SetAside>> setAsideIn(MDB_txn* txn, unsigned meta,
                                                                   const std::string& collection) {
  const std::string prefix =
      std::string(kAside) + (collection.empty() ? std::string() : collection + "/");
  std::vector<std::pair<std::string, ObjectDb::SetAside>> out;
  lmdb::Cursor cur(txn, meta);
  MDB_val k = lmdb::val(prefix), v;
  for (bool ok = cur.get(k, v, MDB_SET_RANGE); ok; ok = cur.get(k, v, MDB_NEXT)) {
    const std::string_view name(static_cast<const char*>(k.mv_data), k.mv_size);
    if (!name.starts_with(prefix)) break;
    if (auto entry = readAside(name, std::string_view(static_cast<const char*>(v.mv_data), v.mv_size))) {
      out.emplace_back(std::string(name), std::move(*entry));
    }
  }
  return out;
}

std::string asString(const MDB_val& v) {
  return std::string(static_cast<const char*>(v.mv_data), v.mv_size);
}

}  // namespace

std::vector<ObjectDb::SetAside> ObjectDb::setAside(const Txn& txn) const {
  std::vector<SetAside> out;
  for (auto& [name, entry] : setAsideIn(txn.handle(), metaDbi_, {})) out.push_back(std::move(entry));
  return out;
}

void ObjectDb::clearSetAside(WriteTxn& txn) {
  try {
    std::vector<std::string> names;
    {
      lmdb::Cursor cur(txn.handle(), metaDbi_);
      MDB_val k = lmdb::val(kAside), v;
      for (bool ok = cur.get(k, v, MDB_SET_RANGE); ok; ok = cur.get(k, v, MDB_NEXT)) {
        const std::string_view name(static_cast<const char*>(k.mv_data), k.mv_size);
        if (!name.starts_with(kAside)) break;
        names.emplace_back(name);
      }
    }
    for (const std::string& name : names) lmdb::metaDel(txn.handle(), metaDbi_, name);
  } catch (...) {
    txn.markFailed();
    throw;
  }
}

namespace {

// Whether a set-aside key is that of object `own` (its id key): the id alone; or the key of the
// object's place (`placeKey` bytes of values, then the id) or its id, whole or as a key size off
// by a few bytes cut it: the id's bytes that the key holds are its first ones.
bool namesObject(std::string_view key, std::string_view own, std::size_t placeKey) {
  if (key == own) return true;
  if (key.size() <= placeKey) return false;
  const std::string_view id = key.substr(placeKey);
  const std::size_t n = std::min<std::size_t>(id.size(), 8);
  return id.substr(0, n) == own.substr(0, n);
}

}  // namespace

std::size_t CollectionCore::placeKeySize() const {
  return placed_ && holder_ >= 0 ? composites_[std::size_t(holder_)].keySize : 0;
}

bool CollectionCore::holdsSetAside(const Txn& t, std::int64_t id) const {
  const lmdb::IdKey idk = lmdb::idKey(id);
  const std::string_view own(reinterpret_cast<const char*>(idk.data()), idk.size());
  for (const auto& [name, entry] : setAsideIn(t.handle(), metaDbi_, schema_.name)) {
    if (namesObject(entry.key, own, placeKeySize())) return true;
  }
  return false;
}

void CollectionCore::takeSetAside(WriteTxn& wtxn, const SetAsideTaker& take) {
  try {
    MDB_txn* txn = wtxn.handle();
    for (auto& [name, entry] : setAsideIn(txn, metaDbi_, schema_.name)) {
      if (take(entry.key, lmdb::bytesOf(lmdb::val(entry.bytes)))) {
        lmdb::metaDel(txn, metaDbi_, name);
      }
    }
  } catch (...) {
    wtxn.markFailed();
    throw;
  }
}

bool CollectionCore::restoreSetAside(WriteTxn& wtxn, std::int64_t id) {
  try {
    MDB_txn* txn = wtxn.handle();
    const lmdb::IdKey idk = lmdb::idKey(id);
    MDB_val k = lmdb::val(idk), v;
    const int rc = mdb_get(txn, dataDbi_, &k, &v);
    if (rc != MDB_NOTFOUND) {
      lmdb::check(rc, "Reading", schema_.name);
      return false;  // stored: nothing to put back
    }
    const std::string_view own(reinterpret_cast<const char*>(idk.data()), idk.size());
    const std::size_t placeKey = placeKeySize();
    std::optional<std::pair<std::string, std::string>> found;  // its name, its bytes
    bool foundCut = false;
    // Another entry naming the id whole: a key cut short is never taken for it.
    bool namedWhole = false;
    IndexKey values;
    for (auto& [name, entry] : setAsideIn(txn, metaDbi_, schema_.name)) {
      if (!namesObject(entry.key, own, placeKey)) continue;
      const bool cut = entry.key != own && entry.key.size() < placeKey + 8;
      if (!cut) namedWhole = true;
      if (undecoded(id, lmdb::bytesOf(lmdb::val(entry.bytes)))) continue;
      if (cut) {
        // A key cut short names every id of its block: it is taken for this one only where the
        // object's own bytes name it, never for lying near it, and the values its place begins
        // with are the object's. An id alone cut short stays aside.
        if (placeKey == 0 || namesId(id, lmdb::bytesOf(lmdb::val(entry.bytes))) != true) continue;
        composites_[std::size_t(holder_)].key(upkeepReader(lmdb::bytesOf(lmdb::val(entry.bytes))),
                                              values);
        if (values.size != placeKey ||
            std::memcmp(values.data.data(), entry.key.data(), placeKey) != 0) {
          continue;
        }
      }
      if (found) return false;  // two could be it
      found.emplace(name, std::move(entry.bytes));
      foundCut = cut;
    }
    if (!found || (foundCut && namedWhole)) return false;
    storeOne(wtxn, id, lmdb::bytesOf(lmdb::val(found->second)), false);
    lmdb::metaDel(txn, metaDbi_, found->first);
    logLine("Record " + std::to_string(id) + " of \"" + schema_.name +
            "\" put back from what the mend set aside");
    return true;
  } catch (...) {
    wtxn.markFailed();
    throw;
  }
}

bool CollectionCore::setAsideUndecodable(WriteTxn& wtxn, std::int64_t id) {
  try {
    MDB_txn* txn = wtxn.handle();
    const lmdb::IdKey idk = lmdb::idKey(id);
    MDB_val k = lmdb::val(idk), v;
    const int rc = mdb_get(txn, dataDbi_, &k, &v);
    if (rc == MDB_NOTFOUND) return false;
    lmdb::check(rc, "Reading", schema_.name);
    const std::string key =
        placed_ ? asString(v) : std::string(reinterpret_cast<const char*>(idk.data()), idk.size());
    const auto bytes = objectBytes(txn, v, id);
    if (!bytes) return false;  // its entries do not lead to it: the mend brings it back
    if (!undecoded(id, *bytes)) return false;
    keepAside(txn, metaDbi_, schema_.name, key,
              std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    remove(wtxn, id);
    return true;
  } catch (...) {
    wtxn.markFailed();
    throw;
  }
}

std::size_t CollectionCore::setAsideMalformedIds(MDB_txn* txn) {
  std::vector<std::string> malformed;
  {
    lmdb::Cursor cur(txn, dataDbi_);
    MDB_val k, v;
    for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
      if (k.mv_size != 8) malformed.push_back(asString(k));
    }
  }
  for (const std::string& key : malformed) setAside(txn, metaDbi_, dataDbi_, schema_.name, key);
  return malformed.size();
}

std::size_t CollectionCore::settlePlaces(MDB_txn* txn) {
  const CompositeState& holder = composites_[std::size_t(holder_)];
  const std::size_t keySize = holder.keySize;
  const std::size_t placeSize = keySize + 8;
  // The id table: each id and the place it names (empty where it was dropped).
  std::unordered_map<std::int64_t, std::string> table;
  std::unordered_set<std::string> named;
  {
    lmdb::Cursor cur(txn, dataDbi_);
    MDB_val k, v;
    for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
      if (k.mv_size != 8) continue;
      table.emplace(*idWithin(k), asString(v));
      named.insert(asString(v));
    }
  }
  // The objects at their places, each with the id its place ends with and whether its values
  // are those of its place; keys that are no place.
  struct Placed {
    std::string place;
    std::int64_t id;
    bool valuesHeld;
    std::optional<std::int64_t> keptAs = std::nullopt;
  };
  std::vector<Placed> objects;
  std::unordered_set<std::string> places;
  std::vector<std::string> malformed;
  {
    lmdb::Cursor cur(txn, placedDbi_);
    lmdb::MapRelease release(txn);
    MDB_val k, v;
    IndexKey values;
    for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
      release.read(v.mv_size);
      if (k.mv_size != placeSize) {
        malformed.push_back(asString(k));
        continue;
      }
      holder.key(upkeepReader(lmdb::bytesOf(v)), values);
      const bool held =
          values.size == keySize && std::memcmp(values.data.data(), k.mv_data, keySize) == 0;
      objects.push_back({asString(k), *idWithin(k, true), held, std::nullopt});
      places.insert(objects.back().place);
    }
  }
  std::unordered_set<std::int64_t> claimed;
  auto keep = [&](Placed& o, std::int64_t id) {
    if (!claimed.insert(id).second) return false;
    o.keptAs = id;
    return true;
  };
  // The objects are the truth: each keeps the id its place ends with, unless the entries show
  // that id to be wrong. First the objects whose entry leads to them.
  std::vector<Placed*> unsure;
  for (Placed& o : objects) {
    const auto entry = table.find(o.id);
    if (entry == table.end() || entry->second != o.place || !keep(o, o.id)) unsure.push_back(&o);
  }
  // Then those an entry under another id leads to (that id is wrong: the place and the entry's
  // value agree), or whose own id's entry leads nowhere (its value is wrong).
  std::vector<Placed*> orphans;
  for (Placed* o : unsure) {
    const auto entry = table.find(o->id);
    const bool dangling = entry != table.end() && !places.contains(entry->second);
    if (!((named.contains(o->place) || dangling) && keep(*o, o->id))) orphans.push_back(o);
  }
  // An entry leading nowhere, in the id table or the holding index, whose place holds the same
  // values as one object alone and ends with the entry's own id (two copies of the id against
  // one): that object's id is the entry's, its place's was wrong. Any other object keeps the id
  // its place ends with, when no other object has it; with neither derived database to go by
  // (both dropped), every object does.
  std::unordered_map<std::string, std::set<std::int64_t>> lost;
  for (const auto& [id, place] : table) {
    if (places.contains(place) || claimed.contains(id) || place.size() != placeSize) continue;
    if (idWithin(lmdb::val(place), true) != id) continue;
    lost[place.substr(0, keySize)].insert(id);
  }
  if (!orphans.empty()) {
    lmdb::Cursor cur(txn, holder.dbi);
    MDB_val k, v;
    std::string place;
    for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
      const std::optional<std::int64_t> id = idWithin(v);
      if (k.mv_size != keySize || !id || claimed.contains(*id)) continue;
      place.assign(static_cast<const char*>(k.mv_data), k.mv_size);
      const lmdb::IdKey idk = lmdb::idKey(*id);
      place.append(reinterpret_cast<const char*>(idk.data()), idk.size());
      if (!places.contains(place)) lost[place.substr(0, keySize)].insert(*id);
    }
  }
  std::unordered_map<std::string, int> orphansOf;
  for (const Placed* o : orphans) ++orphansOf[o->place.substr(0, keySize)];
  for (Placed* o : orphans) {
    const std::string values = o->place.substr(0, keySize);
    const auto match = lost.find(values);
    const bool paired = match != lost.end() && match->second.size() == 1 &&
                        orphansOf[values] == 1 && keep(*o, *match->second.begin());
    if (!paired) keep(*o, o->id);
  }

  // What is no place, and an object whose id another one holds, is set aside.
  std::size_t aside = malformed.size();
  for (const std::string& key : malformed) setAside(txn, metaDbi_, placedDbi_, schema_.name, key);
  std::vector<const Placed*> moving;
  for (const Placed& o : objects) {
    if (!o.keptAs) {
      setAside(txn, metaDbi_, placedDbi_, schema_.name, o.place);
      ++aside;
    } else if (*o.keptAs != o.id || !o.valuesHeld) {
      moving.push_back(&o);
    }
  }
  // The others not at the place their values and id give go there: all taken out first, then
  // put back, so that none waits for the place of another (each id is kept once, and a place
  // ends with its id).
  std::vector<std::pair<const Placed*, std::string>> moved;
  for (const Placed* o : moving) {
    MDB_val k = lmdb::val(o->place), v;
    lmdb::check(mdb_get(txn, placedDbi_, &k, &v), "Reading", schema_.name);
    moved.emplace_back(o, asString(v));
    k = lmdb::val(o->place);
    lmdb::check(mdb_del(txn, placedDbi_, &k, nullptr), "Writing", schema_.name);
  }
  IndexKey to;
  for (const auto& [o, bytes] : moved) {
    placeOf(upkeepReader(lmdb::bytesOf(lmdb::val(bytes))), *o->keptAs, to);
    MDB_val tk = to.val(), tv = lmdb::val(bytes);
    const int rc = mdb_put(txn, placedDbi_, &tk, &tv, MDB_NOOVERWRITE);
    if (rc == MDB_KEYEXIST) {
      keepAside(txn, metaDbi_, schema_.name, o->place, bytes);
      ++aside;
      continue;
    }
    lmdb::check(rc, "Writing", schema_.name);
  }
  return aside;
}

std::size_t CollectionCore::unplaceObjects(MDB_txn* txn, bool proven) {
  // Each object goes back under the id its place ends with, the places being the truth: the id
  // table is rebuilt from them, never trusted to name them. A key too short to end with an id,
  // a second object of one id, and where `proven` an object whose bytes name another id than
  // its place ends with, are set aside.
  lmdb::check(mdb_drop(txn, dataDbi_, 0), "Clearing", schema_.name);
  std::size_t aside = 0;
  {
    lmdb::Cursor cur(txn, placedDbi_);
    MDB_val k, v;
    for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
      const std::optional<std::int64_t> id = idWithin(k, true);
      int rc = MDB_KEYEXIST;
      if (id && !(proven && namesId(*id, lmdb::bytesOf(v)) == false)) {
        const lmdb::IdKey idk = lmdb::idKey(*id);
        MDB_val ik = lmdb::val(idk), bytes = v;
        rc = mdb_put(txn, dataDbi_, &ik, &bytes, MDB_NOOVERWRITE);
      }
      if (rc == MDB_KEYEXIST) {
        keepAside(txn, metaDbi_, schema_.name, asString(k), asString(v));
        ++aside;
        continue;
      }
      lmdb::check(rc, "Writing", schema_.name);
    }
  }
  lmdb::check(mdb_drop(txn, placedDbi_, 1), "Dropping", schema_.name);
  placedDbi_ = 0;
  placed_ = false;
  return aside;
}

bool CollectionCore::holdsUnreached(const Txn& t, std::int64_t id) const {
  if (!placed_) return false;
  MDB_txn* txn = t.handle();
  const lmdb::IdKey idk = lmdb::idKey(id);
  MDB_val k = lmdb::val(idk), v;
  const int rc = mdb_get(txn, dataDbi_, &k, &v);
  if (rc != MDB_NOTFOUND) {
    lmdb::check(rc, "Reading", schema_.name);
    return !objectBytes(txn, v, id);
  }
  // No entry of the id: a place that ends with it.
  lmdb::Cursor cur(txn, placedDbi_);
  for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
    if (idWithin(k, true) == id) return true;
  }
  return false;
}

std::size_t CollectionCore::undecodedAfterRepair(const Txn& t) const {
  if (undecodedAtRebuild_) return *undecodedAtRebuild_;
  MDB_txn* txn = t.handle();
  std::size_t undecoded = 0;
  lmdb::Cursor cur(txn, placed_ ? placedDbi_ : dataDbi_);
  lmdb::MapRelease release(txn);
  MDB_val k, v;
  for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
    release.read(v.mv_size);
    const std::optional<std::int64_t> id = idWithin(k, placed_);
    if (!id || this->undecoded(*id, lmdb::bytesOf(v))) ++undecoded;
  }
  return undecoded;
}

std::size_t ObjectDb::undecodedAfterRepair() {
  return read([&](const Txn& txn) {
    std::size_t undecoded = 0;
    for (const auto& c : collections_) {
      if (std::find(repaired_.begin(), repaired_.end(), c->name()) == repaired_.end()) continue;
      undecoded += c->undecodedAfterRepair(txn);
    }
    return undecoded;
  });
}

std::vector<std::int64_t> CollectionCore::readFromRooms(WriteTxn& wtxn,
                                                        const std::filesystem::path& file,
                                                        std::span<const std::int64_t> ids) {
  try {
    MDB_txn* txn = wtxn.handle();
    const std::string name = (placed_ ? "o/" : "c/") + schema_.name;
    // The key each object lies under: its place, or its id.
    std::map<std::string, std::int64_t, std::less<>> wanted;
    for (const std::int64_t id : ids) {
      const lmdb::IdKey idk = lmdb::idKey(id);
      MDB_val k = lmdb::val(idk), v;
      const int rc = mdb_get(txn, dataDbi_, &k, &v);
      if (rc == MDB_NOTFOUND) continue;
      lmdb::check(rc, "Reading", schema_.name);
      wanted.emplace(placed_ ? asString(v) : asString(k), id);
    }
    if (wanted.empty()) return {};
    std::string record;
    {
      MDB_dbi main = 0;
      lmdb::check(mdb_dbi_open(txn, nullptr, 0, &main), "Opening the database");
      MDB_val k = lmdb::val(name), v;
      if (mdb_get(txn, main, &k, &v) != MDB_SUCCESS) return {};
      record = asString(v);
    }
    std::vector<std::pair<std::string, std::string>> read;  // its key, its value
    try {
      salvageTree(file, name, record, [&](const SalvagedNode& node) {
        if (node.how != Salvaged::whole) return;
        const auto found = wanted.find(node.key);
        if (found == wanted.end()) return;
        for (const std::string_view value : node.values) {
          if (undecoded(found->second, lmdb::bytesOf(lmdb::val(value)))) continue;
          read.emplace_back(found->first, value);
          return;
        }
      });
    } catch (const ObjectDbError& error) {
      logError("The records of \"" + schema_.name + "\" that do not decode cannot be read from " +
               "their rooms: " + error.what());
      return {};
    }
    std::vector<std::int64_t> out;
    for (const auto& [key, value] : read) {
      MDB_val k = lmdb::val(key), v = lmdb::val(value);
      lmdb::check(mdb_put(txn, placed_ ? placedDbi_ : dataDbi_, &k, &v, 0), "Writing",
                  schema_.name);
      out.push_back(wanted.find(key)->second);
      logError("Record " + std::to_string(out.back()) + " of \"" + schema_.name +
               "\" put back from its node's room: its value size was off");
    }
    return out;
  } catch (...) {
    wtxn.markFailed();
    throw;
  }
}

std::vector<std::string> ObjectDb::mendEntries() {
  // The check decodes every object once: what it finds proves the repair, none decoded again.
  // A collection whose entries this open rebuilt, every object decoded whole meanwhile, is not
  // decoded a second time: its entries are still compared with its records.
  std::vector<std::pair<CollectionCore*, CollectionCore::EntryCheck>> found;
  read([&](const Txn& txn) {
    for (const auto& c : collections_) {
      found.emplace_back(c.get(), c->checkEntries(txn.handle(), !c->decodedWhole()));
    }
  });
  // Objects that do not decode are read from their nodes' rooms where those hold a value that
  // does; their collection's entries are then compared with what it holds now.
  std::vector<std::string> mended;
  for (auto& entry : found) {
    CollectionCore* const c = entry.first;
    CollectionCore::EntryCheck& check = entry.second;
    if (check.undecoded.empty()) continue;
    const std::vector<std::int64_t> fromRooms = write(
        [&](WriteTxn& txn) { return c->readFromRooms(txn, filePath(), check.undecoded); });
    if (fromRooms.empty()) continue;
    noteRepaired(c->name());
    mended.push_back(c->name());
    read([&](const Txn& txn) { check = c->checkEntries(txn.handle()); });
  }
  std::vector<std::pair<CollectionCore*, std::vector<std::int64_t>>> wrong;
  read([&](const Txn& txn) {
    for (auto& [c, check] : found) {
      if (check.wrong > 0) {
        wrong.emplace_back(c, std::move(check.undecoded));
      } else {
        c->proveFrom(txn, check.undecoded);
      }
    }
  });
  // The check passed on a store of an earlier version: its descriptions gain their proofs, as
  // they are.
  if (!read([&](const Txn& txn) { return holdsProofs(txn.handle(), metaDbi_); })) {
    write([&](WriteTxn& txn) { proveDescriptions(txn.handle(), metaDbi_); });
  }
  if (!wrong.empty()) {
    write([&](WriteTxn& txn) {
      for (auto& [c, undecoded] : wrong) {
        c->rebuildEntries(txn, false);
        c->proveFrom(txn, undecoded);
        if (std::find(mended.begin(), mended.end(), c->name()) == mended.end()) {
          mended.push_back(c->name());
        }
      }
    });
  }
  // Records left out before may be read again.
  std::erase_if(leftOut_, [&](const auto& out) {
    return std::find(mended.begin(), mended.end(), out.first) != mended.end();
  });
  return mended;
}

}  // namespace zelvora::objectdb
