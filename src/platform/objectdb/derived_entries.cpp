// Entries derived from the objects (the id table of a collection whose objects lie at their
// places, and its indexes): compared with the objects by the check, rebuilt from them by the
// mend.

#include <lmdb.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/log.h"
#include "platform/objectdb/collection_internal.h"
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

bool CollectionCore::attachStored(MDB_txn* txn, unsigned metaDbi) {
  const std::string& name = schema_.name;
  metaDbi_ = metaDbi;
  MDB_dbi objects = 0;
  const int rc = mdb_dbi_open(txn, ("c/" + name).c_str(), 0, &objects);
  if (rc == MDB_NOTFOUND) return false;  // a collection the file does not hold yet
  lmdb::check(rc, "Opening", name);
  dataDbi_ = objects;
  // The slots as the file lays them out; what it does not know yet gets slots after its own,
  // which no stored object reaches.
  TypeLayout layout = TypeLayout::decode(lmdb::metaGet(txn, metaDbi, "layout/c/" + name).value_or(""));
  const std::vector<std::uint32_t> slots = layout.assign(schema_.properties, name);
  describe(slots, layout.staticSize());

  const std::optional<std::string_view> held = lmdb::metaGet(txn, metaDbi, "held/" + name);
  placed_ = held.has_value();
  if (placed_) {
    lmdb::check(mdb_dbi_open(txn, ("o/" + name).c_str(), 0, &placedDbi_), "Opening", name);
  }
  // Only the indexes kept as the program defines them: the others are built afresh at open.
  auto stored = [&](const std::string& definitionKey, const std::string& want,
                    const std::string& dbName, MDB_dbi& dbi) {
    if (lmdb::metaGet(txn, metaDbi, definitionKey) != std::optional<std::string_view>(want)) {
      return false;
    }
    const int opened = mdb_dbi_open(txn, dbName.c_str(), 0, &dbi);
    if (opened == MDB_NOTFOUND) return false;
    lmdb::check(opened, "Opening index", dbName);
    return true;
  };
  std::erase_if(indexes_, [&](IndexState& ix) {
    return !stored("index/" + name + "/" + ix.def.name, indexDefinition(ix.def, *ix.prop),
                   "i/" + name + "/" + ix.def.name, ix.dbi);
  });
  const std::string heldWant =
      holder_ >= 0 ? compositeDefinition(composites_[std::size_t(holder_)].def,
                                         composites_[std::size_t(holder_)].props)
                   : std::string();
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
  return true;
}

CollectionCore::EntryCheck CollectionCore::checkEntries(MDB_txn* txn) const {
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
    try {
      schema_.codec->decode(id, RecordReader::ownBytes(bytes), offsets_, embeddedOffsets());
    } catch (const RangeError& e) {
      if (!out.undecodable) out.undecodable.emplace(id, e.what());
      unread.insert(id);
      return;
    } catch (const FormatError& e) {
      if (!out.undecodable) out.undecodable.emplace(id, e.what());
      unread.insert(id);
      return;
    }
    const RecordReader reader = upkeepReader(bytes);
    const lmdb::IdKey idk = lmdb::idKey(id);
    std::size_t t = 0;
    if (atPlaces) {
      placeOf(reader, id, key);
      if (place->mv_size != key.size || std::memcmp(place->mv_data, key.data.data(), key.size) != 0) {
        ++out.wrong;  // not at the place its values give
      }
      tables[t++].want.push_back(derivedEntry(idk.data(), idk.size(), key.data.data(), key.size));
    }
    for (const IndexState& ix : indexes_) {
      ix.key(upkeepScalar(reader, *ix.prop), key, scratch);
      tables[t++].want.push_back(derivedEntry(key.data.data(), key.size, idk.data(), idk.size()));
    }
    for (const CompositeState& ix : composites_) {
      ix.key(reader, key);
      ix.value(reader, id, value);
      tables[t++].want.push_back(derivedEntry(key.data.data(), key.size, value.data.data(), value.size));
    }
  };
  {
    lmdb::Cursor cur(txn, atPlaces ? placedDbi_ : dataDbi_);
    MDB_val k, v;
    for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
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

std::size_t CollectionCore::rebuildEntries(WriteTxn& wtxn) {
  try {
    MDB_txn* txn = wtxn.handle();
    // The objects kept, copied out before the tables are emptied.
    std::vector<std::byte> area;
    std::vector<Pending> pending;
    std::unordered_set<std::int64_t> claimed;
    auto keep = [&](std::int64_t id, std::span<const std::byte> bytes) {
      if (!claimed.insert(id).second) return false;
      pending.push_back({id, area.size(), bytes.size()});
      area.insert(area.end(), bytes.begin(), bytes.end());
      return true;
    };
    // Objects no entry can be trusted to name: kept in the metadata, out of every read.
    std::vector<std::pair<std::string, std::span<const std::byte>>> leftOut;
    auto asString = [](const MDB_val& v) {
      return std::string(static_cast<const char*>(v.mv_data), v.mv_size);
    };

    if (!placed_ || holder_ < 0) {
      lmdb::Cursor cur(txn, dataDbi_);
      MDB_val k, v;
      for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
        const std::optional<std::int64_t> id = k.mv_size == 8 ? idWithin(k) : std::nullopt;
        const auto bytes = id ? objectBytes(txn, v, *id) : std::nullopt;
        if (bytes) keep(*id, *bytes);
      }
    } else {
      const std::size_t placeSize = composites_[std::size_t(holder_)].keySize + 8;
      // The id table: each id and the place it names.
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
      // The objects at their places, each with the id its place ends with.
      struct Placed {
        std::string place;
        std::span<const std::byte> bytes;
        std::int64_t id;
      };
      std::vector<Placed> objects;
      std::unordered_set<std::string> places;
      {
        lmdb::Cursor cur(txn, placedDbi_);
        MDB_val k, v;
        for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
          if (k.mv_size != placeSize) {
            leftOut.emplace_back(asString(k), lmdb::bytesOf(v));
            continue;
          }
          objects.push_back({asString(k), lmdb::bytesOf(v), *idWithin(k, true)});
          places.insert(objects.back().place);
        }
      }
      // First the objects whose entry leads to them.
      std::vector<const Placed*> unsure;
      for (const Placed& o : objects) {
        const auto entry = table.find(o.id);
        if (entry == table.end() || entry->second != o.place || !keep(o.id, o.bytes)) {
          unsure.push_back(&o);
        }
      }
      // Then those an entry under another id leads to (that id is wrong: the place and the
      // entry's value agree), or whose own id's entry leads nowhere (its value is wrong). An
      // object whose id's entry leads to another object of that id is an older copy: dropped.
      std::vector<const Placed*> orphans;
      for (const Placed* o : unsure) {
        const auto entry = table.find(o->id);
        if (named.contains(o->place) || (entry != table.end() && !places.contains(entry->second))) {
          if (!keep(o->id, o->bytes)) leftOut.emplace_back(o->place, o->bytes);
        } else if (entry == table.end()) {
          orphans.push_back(o);
        }
      }
      // An object whose place's id is wrong: its id is that of the one entry leading nowhere
      // whose place holds the same values and ends with the entry's own id (two copies of the
      // id against one), when one object alone has those values.
      std::unordered_map<std::string, std::vector<std::int64_t>> lost;
      for (const auto& [id, place] : table) {
        if (places.contains(place) || claimed.contains(id) || place.size() != placeSize) continue;
        if (idWithin(lmdb::val(place), true) != id) continue;
        lost[place.substr(0, placeSize - 8)].push_back(id);
      }
      std::unordered_map<std::string, int> orphansOf;
      for (const Placed* o : orphans) ++orphansOf[o->place.substr(0, placeSize - 8)];
      for (const Placed* o : orphans) {
        const std::string values = o->place.substr(0, placeSize - 8);
        const auto match = lost.find(values);
        const bool paired = match != lost.end() && match->second.size() == 1 &&
                            orphansOf[values] == 1 && keep(match->second.front(), o->bytes);
        if (!paired) leftOut.emplace_back(o->place, o->bytes);
      }
    }

    std::vector<std::pair<std::string, std::string>> aside;
    for (const auto& [place, bytes] : leftOut) {
      aside.emplace_back("left/" + schema_.name + "/" + hexOf(place),
                         std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    std::sort(pending.begin(), pending.end(),
              [](const Pending& a, const Pending& b) { return a.id < b.id; });
    clear(wtxn);
    std::vector<std::int64_t> ids;
    storeAll(wtxn, area.data(), pending, ids);
    for (const auto& [key, bytes] : aside) lmdb::metaPut(txn, metaDbi_, key, bytes);
    return aside.size();
  } catch (...) {
    wtxn.markFailed();
    throw;
  }
}

std::vector<std::string> ObjectDb::mendEntries() {
  std::vector<CollectionCore*> wrong;
  read([&](const Txn& txn) {
    for (const auto& c : collections_) {
      if (c->checkEntries(txn.handle()).wrong > 0) wrong.push_back(c.get());
    }
  });
  std::vector<std::string> mended;
  if (wrong.empty()) return mended;
  write([&](WriteTxn& txn) {
    for (CollectionCore* c : wrong) {
      const std::size_t left = c->rebuildEntries(txn);
      const std::size_t kept = c->count(txn);
      logLine("The entries of \"" + c->name() + "\" did not match its records: rebuilt from " +
              std::to_string(kept) + " records" +
              (left ? ", " + std::to_string(left) + " left out" : std::string()));
      mended.push_back(c->name());
    }
  });
  // Records left out before may be read again.
  std::erase_if(leftOut_, [&](const auto& out) {
    return std::find(mended.begin(), mended.end(), out.first) != mended.end();
  });
  return mended;
}

}  // namespace zelvora::objectdb
