// One bit of one client's entry in the id table, at its place, or in an index, in a store of a
// few hundred clients: every read goes on without it (or with it), the check of every record
// reports the entries, and the mend rebuilds them from the records so that every client is back.
#include <gtest/gtest.h>

#include <lmdb.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "domain/store/client_store_fixture.h"
#include "domain/store/local_database.h"
#include "domain/store/pending_change.h"
#include "platform/objectdb/file_check.h"
#include "platform/objectdb/object_db.h"
#include "support/damaged_record.h"
#include "support/raw_store.h"

namespace zelvora {
namespace {

constexpr std::int64_t kDamaged = 137;
// The client whose id a flip of the last bit of 137 gives.
constexpr std::int64_t kOther = 136;
// The lists' index of clients: structureId (8 bytes), deleted or not (1), updateAt (8); a
// place is that key, then the id.
constexpr std::size_t kListKey = 17;

class DerivedEntriesTest : public test::ClientStoreFixture {
 protected:
  // The clients the reads give: each once, the undamaged ones all there (the damaged one may
  // be given under the id its place wrongly ends with, until the mend). `other`: a client the
  // damage also reaches until the mend (its id given twice, or its entry taken).
  void expectEveryOtherClient(const std::vector<Client>& list, std::int64_t other = 0) {
    std::set<std::int64_t> ids;
    for (const Client& c : list) ids.insert(*c.id);
    if (other == 0) {
      EXPECT_EQ(ids.size(), list.size()) << "a client twice";
    }
    EXPECT_LE(list.size(), std::size_t(kClients));
    for (std::int64_t id = 1; id <= kClients; ++id) {
      if (id != kDamaged && id != other) {
        EXPECT_TRUE(ids.contains(id)) << id;
      }
    }
  }
  // What the mend kept aside.
  std::vector<objectdb::ObjectDb::SetAside> keptAside() {
    return db->read([&](const objectdb::Txn& txn) { return db->setAside(txn); });
  }
  // A copy of the entry `names` picks in `database`, under the key `change` gives; its value.
  std::string copyEntry(const std::string& database,
                        const std::function<bool(const std::string&)>& names,
                        const std::function<void(std::string&)>& change) {
    namespace lmdb = objectdb::lmdb;
    std::string value;
    db->write([&](objectdb::WriteTxn& txn) {
      MDB_dbi dbi = 0;
      lmdb::check(mdb_dbi_open(txn.handle(), database.c_str(), 0, &dbi), "Opening", database);
      std::string key;
      {
        lmdb::Cursor cur(txn.handle(), dbi);
        MDB_val k, v;
        for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
          key.assign(static_cast<const char*>(k.mv_data), k.mv_size);
          if (!names(key)) continue;
          value.assign(static_cast<const char*>(v.mv_data), v.mv_size);
          break;
        }
      }
      ASSERT_FALSE(value.empty()) << "no entry of " << database;
      change(key);
      MDB_val k = lmdb::val(key), v = lmdb::val(value);
      lmdb::check(mdb_put(txn.handle(), dbi, &k, &v, 0), "Writing", database);
    });
    return value;
  }
  // A second copy of client kDamaged at a place no entry leads to: the mend sets it aside. Its
  // bytes.
  std::string strayCopy() {
    return copyEntry(
        "o/Client", [](const std::string& k) { return test::holdsId(k, kListKey, kDamaged); },
        [](std::string& k) { k[12] ^= 0x01; });
  }
};

struct EntryFlip {
  const char* what;
  const char* database;
  std::function<bool(const test::EntryBytes& key, const test::EntryBytes& value)> names;
  std::function<void(test::EntryBytes& key, test::EntryBytes& value)> flip;
  std::int64_t other = 0;  // see expectEveryOtherClient
  // The flip leaves the id table one entry short of the places: the open mends it.
  bool mendedAtOpen = false;
};

const std::vector<EntryFlip>& entryFlips() {
  using test::EntryBytes;
  using test::holdsId;
  static const std::vector<EntryFlip> flips = {
      {"the id of the id table's entry", "c/Client",
       [](const EntryBytes& k, const EntryBytes&) { return holdsId(k, 0, kDamaged); },
       [](EntryBytes& k, EntryBytes&) { k[2] ^= 0x04; }},
      {"the place the id table names", "c/Client",
       [](const EntryBytes& k, const EntryBytes&) { return holdsId(k, 0, kDamaged); },
       [](EntryBytes&, EntryBytes& v) { v[12] ^= 0x01; }},
      {"the values of the record's place", "o/Client",
       [](const EntryBytes& k, const EntryBytes&) { return holdsId(k, kListKey, kDamaged); },
       [](EntryBytes& k, EntryBytes&) { k[12] ^= 0x01; }},
      {"the id of the record's place", "o/Client",
       [](const EntryBytes& k, const EntryBytes&) { return holdsId(k, kListKey, kDamaged); },
       [](EntryBytes& k, EntryBytes&) { k[kListKey + 2] ^= 0x04; }},
      {"the id in the lists' index", "x/Client/list",
       [](const EntryBytes&, const EntryBytes& v) { return holdsId(v, 0, kDamaged); },
       [](EntryBytes&, EntryBytes& v) { v[2] ^= 0x04; }},
      {"the key in the structure's index", "i/Client/structureId",
       [](const EntryBytes&, const EntryBytes& v) { return holdsId(v, 0, kDamaged); },
       [](EntryBytes& k, EntryBytes&) { k[7] ^= 0x01; }},
      // Flips to the id another client holds.
      {"the id of the place the id table names, to another client's", "c/Client",
       [](const EntryBytes& k, const EntryBytes&) { return holdsId(k, 0, kDamaged); },
       [](EntryBytes&, EntryBytes& v) { v[kListKey + 7] ^= 0x01; }},
      {"the id of the record's place, to another client's", "o/Client",
       [](const EntryBytes& k, const EntryBytes&) { return holdsId(k, kListKey, kDamaged); },
       [](EntryBytes& k, EntryBytes&) { k[kListKey + 7] ^= 0x01; }, kOther},
      {"the id in the lists' index, to another client's", "x/Client/list",
       [](const EntryBytes&, const EntryBytes& v) { return holdsId(v, 0, kDamaged); },
       [](EntryBytes&, EntryBytes& v) { v[7] ^= 0x01; }, kOther},
      {"the id in the structure's index, to another client's", "i/Client/structureId",
       [](const EntryBytes&, const EntryBytes& v) { return holdsId(v, 0, kDamaged); },
       [](EntryBytes&, EntryBytes& v) { v[7] ^= 0x01; }},
      {"the id of the id table's entry, to another client's", "c/Client",
       [](const EntryBytes& k, const EntryBytes&) { return holdsId(k, 0, kDamaged); },
       [](EntryBytes& k, EntryBytes&) { k[7] ^= 0x01; }, 0, true},
  };
  return flips;
}

TEST_F(DerivedEntriesTest, AFlippedEntryLeavesOneRecordOutUntilTheMendBringsItBack) {
  for (const EntryFlip& flip : entryFlips()) {
    SCOPED_TRACE(flip.what);
    fill(flip.what);
    test::changeEntry(*db, flip.database, flip.names, flip.flip);
    ::testing::internal::CaptureStdout();
    open();
    const std::string openLog = ::testing::internal::GetCapturedStdout();
    if (flip.mendedAtOpen) {
      EXPECT_NE(openLog.find("rebuilt from 300 records"), std::string::npos) << openLog;
      EXPECT_EQ(listQuery().findAll().size(), std::size_t(kClients));
      EXPECT_EQ(db->collection<Client>().get(kDamaged)->nomComplet, "client 137");
      EXPECT_EQ(db->collection<Client>().get(kOther)->nomComplet, "client 136");
      EXPECT_TRUE(keptAside().empty());
      db.reset();
      EXPECT_NO_THROW(objectdb::ObjectDb::checkRecords(file(), store::localDatabaseSchemas()));
      continue;
    }

    // Every read goes on, with every other client.
    ::testing::internal::CaptureStderr();
    expectEveryOtherClient(listQuery().findAll(), flip.other);
    ListRows<Client> before = listRows();
    expectEveryOtherClient(before.read(before.ids), flip.other);
    expectEveryOtherClient(db->collection<Client>().getAll(), flip.other);
    EXPECT_NO_THROW(db->collection<Client>().get(kDamaged));
    EXPECT_EQ(db->collection<Client>().get(kDamaged + 1)->nomComplet, "client 138");
    ::testing::internal::GetCapturedStderr();

    // The check reports the entries, not the record; it writes nothing.
    db.reset();
    const std::string bytes = test::fileBytes(file());
    try {
      objectdb::ObjectDb::checkRecords(file(), store::localDatabaseSchemas());
      ADD_FAILURE() << "the check passed";
    } catch (const objectdb::EntriesMismatchError& e) {
      EXPECT_EQ(e.collection(), "Client");
    }
    EXPECT_TRUE(test::fileBytes(file()) == bytes) << "the check wrote the file";

    open();
    EXPECT_EQ(db->mendEntries(), std::vector<std::string>{"Client"});
    const std::vector<Client> list = listQuery().findAll();
    ASSERT_EQ(list.size(), std::size_t(kClients));
    expectEveryOtherClient(list);
    EXPECT_EQ(list.front().id, kClients) << "newest first";
    EXPECT_EQ(db->collection<Client>().get(kDamaged)->nomComplet, "client 137");
    EXPECT_EQ(db->collection<Client>().get(kOther)->nomComplet, "client 136");
    EXPECT_TRUE(keptAside().empty()) << "every record is back under its own id";
    ListRows<Client> after = listRows();
    EXPECT_EQ(after.read(after.ids).size(), std::size_t(kClients));
    EXPECT_EQ(clients(*db).structureIdEqualTo(kStructure).count(), std::size_t(kClients));

    db.reset();
    EXPECT_NO_THROW(objectdb::ObjectDb::checkRecords(file(), store::localDatabaseSchemas()));
    open();
    EXPECT_TRUE(db->mendEntries().empty());
  }
}

// The mend drops no object that no entry names. A client whose id-table entry is gone comes
// back under the id its place and the lists' index give. What no entry can be trusted to name
// is kept aside with its bytes: a second copy of a client at a place no entry leads to, and an
// object of a collection without places whose key is no id. Every other record stays readable.
TEST_F(DerivedEntriesTest, TheMendKeepsWhatNoEntryNames) {
  namespace lmdb = objectdb::lmdb;
  {
    SCOPED_TRACE("an id-table entry gone");
    fill("gone");
    db->write([&](objectdb::WriteTxn& txn) {
      MDB_dbi dbi = 0;
      lmdb::check(mdb_dbi_open(txn.handle(), "c/Client", 0, &dbi), "Opening", "c/Client");
      const lmdb::IdKey key = lmdb::idKey(kDamaged);
      MDB_val k = lmdb::val(key);
      lmdb::check(mdb_del(txn.handle(), dbi, &k, nullptr), "Deleting from", "c/Client");
    });
    EXPECT_FALSE(db->collection<Client>().get(kDamaged));
    EXPECT_EQ(db->mendEntries(), std::vector<std::string>{"Client"});
    EXPECT_EQ(db->collection<Client>().get(kDamaged)->nomComplet, "client 137");
    EXPECT_EQ(listQuery().findAll().size(), std::size_t(kClients));
    EXPECT_TRUE(keptAside().empty());
  }
  {
    SCOPED_TRACE("a second copy of a client");
    fill("copy");
    const std::string bytes = strayCopy();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(db->mendEntries(), std::vector<std::string>{"Client"});
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("rebuilt from 300 records, 1 left out"), std::string::npos) << log;
    EXPECT_EQ(listQuery().findAll().size(), std::size_t(kClients));
    EXPECT_EQ(db->collection<Client>().get(kDamaged)->nomComplet, "client 137");
    const auto aside = keptAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].collection, "Client");
    EXPECT_TRUE(test::holdsId(aside[0].key, kListKey, kDamaged));
    EXPECT_EQ(aside[0].bytes, bytes);
    EXPECT_TRUE(db->read([&](const objectdb::Txn& txn) {
      return db->collectionCore("Client").holdsSetAside(txn, kDamaged);
    }));
    db.reset();
    EXPECT_NO_THROW(objectdb::ObjectDb::checkRecords(file(), store::localDatabaseSchemas()));
  }
  {
    // Two keys longer than a name holds, alike in their first 300 bytes, with the same bytes:
    // each is kept whole.
    SCOPED_TRACE("long keys that are no id");
    fill("unplaced");
    PendingChange change{.collection = "Client", .recordId = 7, .version = 1};
    db->collection<PendingChange>().put(change);
    std::string bytes;
    std::set<std::string> keys;
    for (const char last : {'\x01', '\x02'}) {
      bytes = copyEntry(
          "c/PendingChange", [](const std::string& k) { return k.size() == 8; },
          [&](std::string& k) {
            k.assign(8, '\x80');
            k.append(300, '\x01');
            k.push_back(last);
            keys.insert(k);
          });
    }
    EXPECT_EQ(db->mendEntries(), std::vector<std::string>{"PendingChange"});
    EXPECT_EQ(db->collection<PendingChange>().count(), 1u);
    std::set<std::string> kept;
    for (const auto& aside : keptAside()) {
      EXPECT_EQ(aside.collection, "PendingChange");
      EXPECT_EQ(aside.bytes, bytes);
      kept.insert(aside.key);
    }
    EXPECT_EQ(kept, keys);
    db.reset();
    EXPECT_NO_THROW(objectdb::ObjectDb::checkRecords(file(), store::localDatabaseSchemas()));
  }
}

// An object of a collection that keeps no places, set aside under its id cut short (a key size
// off): the cut id names a few ids and nothing tells which, so it stays aside, held for the
// pending change, never put back under a guess nor read through a place it has none of.
TEST_F(DerivedEntriesTest, AnIdCutShortOfACollectionWithoutPlacesStaysAside) {
  namespace lmdb = objectdb::lmdb;
  fill("cut");
  PendingChange change{.collection = "Client", .recordId = 7};
  const std::int64_t id = db->collection<PendingChange>().put(change);
  db->write([&](objectdb::WriteTxn& txn) {
    objectdb::CollectionCore& core = db->collectionCore("PendingChange");
    const auto stored = core.getBytes(txn, id);
    const std::string bytes(reinterpret_cast<const char*>(stored->data()), stored->size());
    const lmdb::IdKey key = lmdb::idKey(id);
    core.remove(txn, id);
    MDB_dbi meta = 0;
    lmdb::check(mdb_dbi_open(txn.handle(), "_meta", 0, &meta), "Opening", "_meta");
    objectdb::keepAside(txn.handle(), meta, "PendingChange",
                        std::string_view(reinterpret_cast<const char*>(key.data()), 7), bytes);
  });
  db->write([&](objectdb::WriteTxn& txn) {
    objectdb::CollectionCore& core = db->collectionCore("PendingChange");
    EXPECT_FALSE(core.restoreSetAside(txn, id));
    EXPECT_TRUE(core.holdsSetAside(txn, id));
  });
  EXPECT_FALSE(db->collection<PendingChange>().get(id));
  EXPECT_EQ(keptAside().size(), 1u);
}

// The page walk adds up the places the objects lie at, the places the id table names and those
// the lists' index gives (its keys with the ids its values begin with): a store whose clients
// share keys (values kept in a node, and in a tree of their own) walks with nothing to mend; one
// entry of either derived database naming another place is found, its pages whole.
TEST_F(DerivedEntriesTest, TheWalkFindsEntriesNamingOtherPlacesThanTheObjects) {
  fill("shared keys");
  std::vector<Client> same;
  for (int i = 1; i <= kClients; ++i) {
    // Most clients under one key (a tree of values), a few under another (kept in the node).
    same.push_back({.id = i, .structureId = kStructure, .nomComplet = "client " + std::to_string(i),
                    .updateAt = DateTime::utc(2024, 1, i <= 5 ? 1 : 2)});
  }
  db->collection<Client>().putAll(same);
  db.reset();
  objectdb::FilePages pages = objectdb::checkFilePages(file());
  EXPECT_TRUE(pages.entriesOff.empty());
  EXPECT_TRUE(pages.toRebuild.empty());
  EXPECT_TRUE(pages.toSalvage.empty());
  const std::string healthy = test::fileBytes(file());
  const struct {
    const char* database;
    std::function<bool(const test::EntryBytes&, const test::EntryBytes&)> names;
    std::function<void(test::EntryBytes&, test::EntryBytes&)> flip;
  } cases[] = {
      {"x/Client/list", [](const test::EntryBytes&, const test::EntryBytes& v) {
         return test::holdsId(v, 0, 3);
       },
       [](test::EntryBytes&, test::EntryBytes& v) { v[7] ^= 0x40; }},
      {"x/Client/list", [](const test::EntryBytes&, const test::EntryBytes& v) {
         return test::holdsId(v, 0, kDamaged);
       },
       [](test::EntryBytes&, test::EntryBytes& v) { v[6] ^= 0x01; }},
      {"c/Client", [](const test::EntryBytes& k, const test::EntryBytes&) {
         return test::holdsId(k, 0, kDamaged);
       },
       [](test::EntryBytes&, test::EntryBytes& v) { v[3] ^= 0x01; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.database);
    test::writeBytes(file(), healthy);
    open();
    test::changeEntry(*db, c.database, c.names, c.flip);
    db.reset();
    pages = objectdb::checkFilePages(file());
    EXPECT_EQ(pages.entriesOff, std::vector<std::string>{"Client"});
    EXPECT_TRUE(pages.toRebuild.empty());
    open();
    EXPECT_EQ(db->mendEntries(), std::vector<std::string>{"Client"});
    db.reset();
    EXPECT_TRUE(objectdb::checkFilePages(file()).entriesOff.empty());
  }
}

// A repair that dropped the id table and the lists' index unread (their roots one bit off) leaves
// their old pages neither in use nor free, which LMDB's compacting copy refuses: the sign-out's
// compaction copies the entries instead, the file shrinks, and no cleared client stays in it.
TEST_F(DerivedEntriesTest, AStoreRepairedByDroppingDatabasesCompactsAtSignOut) {
  fill("dropped");
  db.reset();
  test::RawStore damaged(test::fileBytes(file()));
  for (const char* name : {"c/Client", "x/Client/list"}) {
    const std::size_t at = damaged.record(name) + test::RawStore::kRoot;
    damaged.put64(at, damaged.u64(at) ^ 1);
  }
  test::writeBytes(file(), damaged.bytes);
  EXPECT_EQ(objectdb::ObjectDb::checkFile(file()),
            (std::vector<std::string>{"c/Client", "x/Client/list"}));
  open();
  EXPECT_EQ(listQuery().findAll().size(), std::size_t(kClients));
  EXPECT_TRUE(keptAside().empty());
  db->write([&](objectdb::WriteTxn& txn) { db->clearAll(txn); });
  const auto before = std::filesystem::file_size(file());
  ::testing::internal::CaptureStdout();
  EXPECT_NO_THROW(db->compact());
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("entry by entry"), std::string::npos) << log;
  db.reset();
  EXPECT_LT(std::filesystem::file_size(file()), before);
  EXPECT_EQ(test::fileBytes(file()).find("client 1"), std::string::npos);
  EXPECT_TRUE(objectdb::ObjectDb::checkFile(file()).empty());
  open();
  EXPECT_EQ(db->collection<Client>().count(), 0u);
}

// What the mend set aside belongs to the account signed in: a sign-out (clearAll) drops it with
// the records, entries of the earlier form too, and the compaction that follows leaves none of
// its bytes in the file.
TEST_F(DerivedEntriesTest, WhatTheMendSetAsideGoesWithTheAccount) {
  namespace lmdb = objectdb::lmdb;
  fill("signed out");
  strayCopy();
  EXPECT_EQ(db->mendEntries(), std::vector<std::string>{"Client"});
  // An entry as the earlier form wrote it: the key's bytes in hex, the object's bytes alone.
  const std::string place(kListKey + 8, '\x11');
  std::string hex;
  for (std::size_t i = 0; i < place.size(); ++i) hex += "11";
  db->write([&](objectdb::WriteTxn& txn) {
    MDB_dbi meta = 0;
    lmdb::check(mdb_dbi_open(txn.handle(), "_meta", 0, &meta), "Opening", "_meta");
    lmdb::metaPut(txn.handle(), meta, "left/Client/" + hex, "earlier bytes of client 300");
  });
  const auto aside = keptAside();
  ASSERT_EQ(aside.size(), 2u);
  const auto earlier = std::find_if(aside.begin(), aside.end(),
                                    [&](const auto& a) { return a.key == place; });
  ASSERT_NE(earlier, aside.end());
  EXPECT_EQ(earlier->bytes, "earlier bytes of client 300");

  db->write([&](objectdb::WriteTxn& txn) { db->clearAll(txn); });
  EXPECT_TRUE(keptAside().empty());
  db->compact();
  EXPECT_TRUE(keptAside().empty());
  db.reset();
  const std::string bytes = test::fileBytes(file());
  EXPECT_EQ(bytes.find("client 137"), std::string::npos);
  EXPECT_EQ(bytes.find("earlier bytes"), std::string::npos);
}

}  // namespace
}  // namespace zelvora
