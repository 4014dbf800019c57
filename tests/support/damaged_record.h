#pragma once

// Damage to one stored record, as a disk would do it: its bytes are changed
// under the database's feet, no index told. And the flips that make a stored
// client unreadable.

#include <gtest/gtest.h>
#include <lmdb.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/objectdb/collection_internal.h"
#include "platform/objectdb/lmdb_support.h"
#include "platform/objectdb/object_db.h"

namespace zelvora::test {

using StoredBytes = std::vector<std::byte>;

// Changes the stored bytes of one object in one write of the raw file.
inline void damageStoredObject(objectdb::ObjectDb& db, const std::string& collection,
                               std::int64_t id, const std::function<void(StoredBytes&)>& change) {
  namespace lmdb = objectdb::lmdb;
  db.write([&](objectdb::WriteTxn& txn) {
    MDB_txn* t = txn.handle();
    MDB_dbi meta = 0, objects = 0;
    lmdb::check(mdb_dbi_open(t, "_meta", 0, &meta), "Opening", "_meta");
    lmdb::check(mdb_dbi_open(t, ("c/" + collection).c_str(), 0, &objects), "Opening", collection);
    const lmdb::IdKey idk = lmdb::idKey(id);
    MDB_val key = lmdb::val(idk), value;
    lmdb::check(mdb_get(t, objects, &key, &value), "Reading", collection);
    MDB_dbi target = objects;
    std::string place;
    if (lmdb::metaGet(t, meta, "held/" + collection)) {
      // The objects' table names the object's place.
      place.assign(static_cast<const char*>(value.mv_data), value.mv_size);
      lmdb::check(mdb_dbi_open(t, ("o/" + collection).c_str(), 0, &target), "Opening", collection);
      key = lmdb::val(place);
      lmdb::check(mdb_get(t, target, &key, &value), "Reading", collection);
    }
    const auto* at = static_cast<const std::byte*>(value.mv_data);
    StoredBytes bytes(at, at + value.mv_size);
    change(bytes);
    MDB_val changed = lmdb::val(bytes.data(), bytes.size());
    lmdb::check(mdb_put(t, target, &key, &changed, 0), "Writing", collection);
  });
}

inline std::uint32_t read24(const StoredBytes& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16;
}

// The slot of a property of the damaged record's collection.
using SlotOf = std::function<std::uint32_t(const char* property)>;

// One change of a stored client (a text in "nomComplet", another in "email"
// just before it) that leaves it unreadable: a size, offset or length that
// reaches outside the object, a static size below its header, and a text
// length that runs into the next text, which would otherwise read as a
// changed record.
struct RecordFlip {
  const char* what;
  std::function<void(StoredBytes&, const SlotOf&)> flip;
};

inline const std::vector<RecordFlip>& unreadableFlips() {
  static const std::vector<RecordFlip> flips = {
      {"static size far past the object",
       [](StoredBytes& b, const SlotOf&) { b[1] ^= std::byte{0x40}; }},
      {"text offset past the object",
       [](StoredBytes& b, const SlotOf& slot) { b[slot("nomComplet") + 2] ^= std::byte{0x80}; }},
      {"text length past the object",
       [](StoredBytes& b, const SlotOf& slot) {
         b[read24(b, slot("nomComplet")) + 2] ^= std::byte{0x20};
       }},
      {"static size below its own header",
       [](StoredBytes& b, const SlotOf&) {
         b[0] = std::byte{1};
         b[1] = std::byte{0};
       }},
      {"text length into the next text",
       [](StoredBytes& b, const SlotOf& slot) {
         b[read24(b, slot("email"))] ^= std::byte{0x01};  // an even length, one longer
       }},
  };
  return flips;
}

}  // namespace zelvora::test

namespace zelvora::test {

// One entry of a database of the file (`c/Client`, `o/Client`, `x/Client/list`...) changed as a
// disk would change it: the first entry `names` picks is taken out and put back as `change`
// leaves its key and value, in one write of the raw file.
using EntryBytes = std::string;
inline void changeEntry(objectdb::ObjectDb& db, const std::string& database,
                        const std::function<bool(const EntryBytes& key, const EntryBytes& value)>& names,
                        const std::function<void(EntryBytes& key, EntryBytes& value)>& change) {
  namespace lmdb = objectdb::lmdb;
  db.write([&](objectdb::WriteTxn& txn) {
    MDB_txn* t = txn.handle();
    MDB_dbi dbi = 0;
    lmdb::check(mdb_dbi_open(t, database.c_str(), 0, &dbi), "Opening", database);
    EntryBytes key, value;
    bool found = false;
    {
      lmdb::Cursor cur(t, dbi);
      MDB_val k, v;
      for (bool ok = cur.get(k, v, MDB_FIRST); ok && !found; ok = cur.get(k, v, MDB_NEXT)) {
        key.assign(static_cast<const char*>(k.mv_data), k.mv_size);
        value.assign(static_cast<const char*>(v.mv_data), v.mv_size);
        found = names(key, value);
      }
    }
    ASSERT_TRUE(found) << "no entry of " << database;
    MDB_val k = lmdb::val(key), v = lmdb::val(value);
    lmdb::check(mdb_del(t, dbi, &k, &v), "Deleting from", database);
    change(key, value);
    k = lmdb::val(key);
    v = lmdb::val(value);
    lmdb::check(mdb_put(t, dbi, &k, &v, 0), "Writing", database);
  });
}

// Whether 8 bytes at `at` of an entry's bytes hold object id `id`.
inline bool holdsId(const EntryBytes& bytes, std::size_t at, std::int64_t id) {
  const objectdb::lmdb::IdKey k = objectdb::lmdb::idKey(id);
  return bytes.size() >= at + 8 && bytes.compare(at, 8, reinterpret_cast<const char*>(k.data()), 8) == 0;
}

// Sets the stored object `id` of a collection at its places aside as the mend would, under the
// key `key` makes of its place and bytes (a key size off cuts or runs on a place): readable as it
// was stored, or with one change that leaves it unreadable. The bytes kept.
using AsideKey = std::function<std::string(const std::string& place, const std::string& bytes)>;
inline std::string setAsideAs(objectdb::ObjectDb& db, const std::string& collection,
                              std::int64_t id, const AsideKey& key, bool readable) {
  namespace lmdb = objectdb::lmdb;
  std::string kept;
  db.write([&](objectdb::WriteTxn& txn) {
    objectdb::CollectionCore& core = db.collectionCore(collection);
    MDB_dbi table = 0, meta = 0;
    lmdb::check(mdb_dbi_open(txn.handle(), ("c/" + collection).c_str(), 0, &table), "Opening",
                collection);
    lmdb::check(mdb_dbi_open(txn.handle(), "_meta", 0, &meta), "Opening", "_meta");
    const lmdb::IdKey idk = lmdb::idKey(id);
    MDB_val k = lmdb::val(idk), v;
    lmdb::check(mdb_get(txn.handle(), table, &k, &v), "Reading", collection);
    const std::string place(static_cast<const char*>(v.mv_data), v.mv_size);
    const auto stored = core.getBytes(txn, id);
    StoredBytes bytes(stored->begin(), stored->end());
    if (!readable) {
      unreadableFlips()[1].flip(bytes, [&](const char* name) { return core.property(name)->slot; });
    }
    kept.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    core.remove(txn, id);
    objectdb::keepAside(txn.handle(), meta, collection, key(place, kept), kept);
  });
  return kept;
}

}  // namespace zelvora::test
