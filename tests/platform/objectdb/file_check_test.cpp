// The file check reads the store's pages itself: every tree, the free list and each database's
// record. Damaged copies of a real store, each made by editing the raw file, fail it with a
// message; healthy stores pass it; a store whose older meta page alone is damaged is opened.
#include <gtest/gtest.h>
#include <lmdb.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "support/raw_store.h"
#include "support/writer_process.h"
#include "platform/objectdb/file_check.h"
#include "platform/objectdb/object_db_error.h"

namespace zelvora::objectdb::test {
namespace {

using zelvora::test::fileBytes;
using zelvora::test::RawStore;
using zelvora::test::writeBytes;

// Every key and value of every database, read through LMDB.
void readEverything(MDB_env* env) {
  MDB_txn* txn = nullptr;
  if (mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn) != 0) return;
  std::vector<MDB_dbi> dbis{0};
  MDB_dbi main = 0;
  mdb_dbi_open(txn, nullptr, 0, &main);
  MDB_cursor* cursor = nullptr;
  MDB_val key{};
  MDB_val value{};
  mdb_cursor_open(txn, main, &cursor);
  for (int rc = mdb_cursor_get(cursor, &key, &value, MDB_FIRST); rc == 0;
       rc = mdb_cursor_get(cursor, &key, &value, MDB_NEXT)) {
    MDB_dbi dbi = 0;
    const std::string name(static_cast<const char*>(key.mv_data), key.mv_size);
    if (mdb_dbi_open(txn, name.c_str(), 0, &dbi) == 0) dbis.push_back(dbi);
  }
  mdb_cursor_close(cursor);
  volatile unsigned char sum = 0;
  for (MDB_dbi dbi : dbis) {
    mdb_cursor_open(txn, dbi, &cursor);
    for (int rc = mdb_cursor_get(cursor, &key, &value, MDB_FIRST); rc == 0;
         rc = mdb_cursor_get(cursor, &key, &value, MDB_NEXT)) {
      for (std::size_t i = 0; i < value.mv_size; ++i) {
        sum = static_cast<unsigned char>(sum + static_cast<const unsigned char*>(value.mv_data)[i]);
      }
    }
    mdb_cursor_close(cursor);
  }
  mdb_txn_abort(txn);
}

// The names of the files in `dir`.
std::set<std::string> filesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

Item itemNumbered(int i) {
  // Ten structures of many items each (their index values in trees of their own), and small
  // groups of three (values kept inside the index's node).
  Item it = makeItem(i, i % 2 == 0 ? i % 10 : 1000 + i / 3, "item " + std::to_string(i));
  it.code = "C" + std::to_string(i);
  // A few on overflow pages.
  if (i % 500 == 0) it.label = std::string(20000, 'x');
  return it;
}

class FileCheckTest : public DbTest {
 protected:
  static constexpr int kRecords = 4000;

  // A store of kRecords items, some changed and removed so the free list holds pages.
  void SetUp() override {
    auto db = open();
    auto coll = db->collection<Item>();
    std::vector<Item> items;
    for (int i = 1; i <= kRecords + 200; ++i) items.push_back(itemNumbered(i));
    coll.putAll(items);
    for (int round = 0; round < 3; ++round) {
      std::vector<std::int64_t> gone;
      for (int i = 1; i <= 50; ++i) gone.push_back(kRecords + round * 50 + i);
      db->write([&](WriteTxn& txn) { coll.removeAll(txn, gone); });
      Item changed = itemNumbered(round + 1);
      changed.label = "changed " + std::to_string(round);
      coll.put(changed);
    }
    std::vector<std::int64_t> rest;
    for (int i = kRecords + 151; i <= kRecords + 200; ++i) rest.push_back(i);
    db->write([&](WriteTxn& txn) { coll.removeAll(txn, rest); });
    ASSERT_EQ(coll.count(), std::size_t(kRecords));
  }

  std::filesystem::path file() const { return dir_.path() / "test.mdb"; }

  // Commits that take freed pages again: items put, then removed, four times.
  void churn(Collection<Item>& coll, ObjectDb& db) {
    for (int round = 0; round < 4; ++round) {
      std::vector<Item> added;
      std::vector<std::int64_t> ids;
      for (int i = 1; i <= 40; ++i) {
        added.push_back(itemNumbered(kRecords + 1000 + i));
        ids.push_back(kRecords + 1000 + i);
      }
      coll.putAll(added);
      db.write([&](WriteTxn& txn) { coll.removeAll(txn, ids); });
    }
  }

  void expectEveryRecord() {
    auto db = open();
    auto coll = db->collection<Item>();
    ASSERT_EQ(coll.count(), std::size_t(kRecords));
    const std::vector<Item> all = coll.getAll();
    ASSERT_EQ(all.size(), std::size_t(kRecords));
    for (int i = 4; i <= kRecords; ++i) ASSERT_EQ(all[std::size_t(i - 1)], itemNumbered(i));
    EXPECT_EQ(coll.query().indexEqualTo("structureId", 4).count(), std::size_t(kRecords / 10));
  }
};

TEST_F(FileCheckTest, AHealthyStorePassesAndItsPagesAreAllAccountedFor) {
  const FilePages pages = checkFilePages(file());
  EXPECT_FALSE(pages.olderMetaDamaged);
  EXPECT_EQ(pages.pageSize, RawStore::kPage);
  // Every page up to the last is in a tree or on the free list, and some are free.
  EXPECT_EQ(pages.usedPages + pages.freePages + 2, pages.lastPage + 1);
  EXPECT_GT(pages.freePages, 0u);
  // Compacted, with no free page; emptied; a store never written to.
  open()->compact();
  EXPECT_EQ(checkFilePages(file()).freePages, 0u);
  {
    auto db = open();
    db->write([&](WriteTxn& txn) { db->clearAll(txn); });
  }
  EXPECT_NO_THROW(ObjectDb::checkFile(file()));
  EXPECT_NO_THROW(ObjectDb::checkFile(dir_.path() / "missing.mdb"));
  ObjectDb::Options fresh;
  fresh.directory = dir_.path() / "fresh";
  ObjectDb::open(fresh, {itemSchema()});
  EXPECT_NO_THROW(ObjectDb::checkFile(fresh.directory / "default.mdb"));
}

TEST_F(FileCheckTest, EachDamagedCopyFailsWithAMessageAndIsNotWritten) {
  const RawStore healthy(fileBytes(file()));
  ASSERT_GE(healthy.u16(healthy.record("c/Item") + RawStore::kDepth), 2)
      << "the collection's tree has no branch page";
  struct Case {
    std::string name;
    std::function<void(RawStore&)> damage;
    std::string message;
  };
  const auto freeNames = [](std::function<std::uint64_t(const RawStore&)> page) {
    return [page](RawStore& s) { s.put64(s.freeEntry(), page(s)); };
  };
  const std::vector<Case> cases{
      {"a free list entry naming a live leaf",
       freeNames([](const RawStore& s) { return s.firstLeaf(s.root("c/Item")); }), "in use"},
      {"a free list entry naming a live branch page",
       freeNames([](const RawStore& s) { return s.root("c/Item"); }), "in use"},
      {"a free list entry naming a meta page", freeNames([](const RawStore&) { return 1; }),
       "names meta page 1"},
      {"a free list entry naming a main tree page", freeNames([](const RawStore& s) {
         return s.u64(s.meta() + RawStore::kMainDb + RawStore::kRoot);
       }),
       "in use"},
      {"a free list entry naming a page beyond the end",
       freeNames([](const RawStore& s) { return s.lastPage() + 3; }), "beyond the last page"},
      {"a flipped bit in a free page number",
       [](RawStore& s) { s.put64(s.freeEntry(), s.u64(s.freeEntry()) ^ 4); },
       "the free list names"},
      {"two databases' roots swapped",
       [](RawStore& s) { s.swapRoots("c/Item", "i/Item/code"); }, "database \""},
      {"a wrong entry count",
       [](RawStore& s) {
         const std::size_t at = s.record("c/Item") + RawStore::kEntries;
         s.put64(at, s.u64(at) - 1);
       },
       "counts 3999 entries, its tree holds 4000"},
      {"a wrong depth",
       [](RawStore& s) {
         const std::size_t at = s.record("c/Item") + RawStore::kDepth;
         s.bytes[at] = char(s.bytes[at] + 1);
       },
       "is not a branch page"},
      {"a page shared by two trees",
       [](RawStore& s) {
         // A branch node of the collection's tree pointed at the metadata's leaf, walked before.
         const std::size_t n = s.node(s.root("c/Item"), 1);
         const std::uint64_t page = s.root("_meta");
         s.bytes[n] = char(page & 0xff);
         s.bytes[n + 1] = char(page >> 8 & 0xff);
       },
       "is reached twice"},
      {"the main tree's root at a meta page",
       [](RawStore& s) { s.put64(s.meta() + RawStore::kMainDb + RawStore::kRoot, 0); },
       "reaches meta page 0"},
      {"the newest meta page's flags cleared",
       [](RawStore& s) {
         s.bytes[s.meta() + 10] = 0;
         s.bytes[s.meta() + 11] = 0;
       },
       "may be the newest"},
      {"both meta pages cleared",
       [](RawStore& s) { std::fill_n(s.bytes.begin(), 2 * RawStore::kPage, '\0'); },
       "neither meta page is whole"},
      {"the newest meta page's transaction id one bit off",
       [](RawStore& s) { s.put64(s.meta() + RawStore::kTxnId, s.u64(s.meta() + RawStore::kTxnId) ^ 1); },
       "in the wrong meta page"},
      {"the older meta page's transaction id grown past the newest",
       [](RawStore& s) {
         const std::size_t at = (1 - std::size_t(s.newest)) * RawStore::kPage + RawStore::kTxnId;
         s.put64(at, s.u64(at) + 4);
       },
       "not one after the other"},
      {"a page flag LMDB keeps in memory on the main tree's root",
       [](RawStore& s) {
         s.bytes[s.pageAt(s.u64(s.meta() + RawStore::kMainDb + RawStore::kRoot)) + 10] |= 0x10;
       },
       "which LMDB never writes"},
      {"a value's flag LMDB never writes, in the metadata",
       [](RawStore& s) { s.bytes[s.node(s.firstLeaf(s.root("_meta")), 0) + 4] |= 0x08; },
       "which LMDB never writes"},
      {"the main database with reversed keys",
       [](RawStore& s) { s.bytes[s.meta() + RawStore::kMainDb + 4] ^= MDB_REVERSEKEY; },
       "the main database has flags"},
      {"cut short", [](RawStore& s) { s.bytes.resize(s.bytes.size() / 2); }, "is cut short"},
      {"empty", [](RawStore& s) { s.bytes.clear(); }, "neither meta page is whole"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawStore damaged = healthy;
    c.damage(damaged);
    ASSERT_NE(damaged.bytes, healthy.bytes);
    writeBytes(file(), damaged.bytes);
    try {
      ObjectDb::checkFile(file());
      ADD_FAILURE() << "the check passed";
    } catch (const ObjectDbError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    EXPECT_EQ(fileBytes(file()), damaged.bytes);
  }
  // A damaged meta page that may be the newest is not mended: the store is refused as it is.
  RawStore newestDamaged = healthy;
  newestDamaged.bytes[newestDamaged.meta() + 16] ^= 1;
  writeBytes(file(), newestDamaged.bytes);
  EXPECT_THROW(open(), ObjectDbError);
  EXPECT_EQ(fileBytes(file()), newestDamaged.bytes);

  writeBytes(file(), healthy.bytes);
  EXPECT_NO_THROW(ObjectDb::checkFile(file()));
}

// Damage inside an index, which the records rebuild, refuses nothing: the walk names the index,
// the next open drops it without reading its pages and builds it again, and every record stays,
// through later commits. A page the index wrongly reaches (the collection's, or a free one) is
// left to its owner.
TEST_F(FileCheckTest, DamageInsideAnIndexIsRebuiltNotRefused) {
  const RawStore healthy(fileBytes(file()));
  ASSERT_GE(healthy.u16(healthy.record("i/Item/code") + RawStore::kDepth), 2)
      << "the index's tree has no branch page";
  const struct {
    const char* name;
    const char* index;
    std::function<void(RawStore&)> damage;
  } cases[] = {
      {"a key out of order", "i/Item/code",
       [](RawStore& s) {
         const std::size_t n = s.node(s.firstLeaf(s.root("i/Item/code")), 0);
         s.bytes[n + 8] = '\xff';
       }},
      {"a branch reaching a page of the collection", "i/Item/code",
       [](RawStore& s) {
         const std::size_t n = s.node(s.root("i/Item/code"), 1);
         const std::uint64_t page = s.firstLeaf(s.root("c/Item"));
         s.bytes[n] = char(page & 0xff);
         s.bytes[n + 1] = char(page >> 8 & 0xff);
       }},
      {"a page the free list names too", "i/Item/structureId",
       [](RawStore& s) { s.put64(s.freeEntry(), s.firstLeaf(s.root("i/Item/structureId"))); }},
      {"a wrong depth", "i/Item/code",
       [](RawStore& s) {
         const std::size_t at = s.record("i/Item/code") + RawStore::kDepth;
         s.bytes[at] = char(s.bytes[at] + 1);
       }},
      {"opened with integer keys", "i/Item/code",
       [](RawStore& s) { s.bytes[s.record("i/Item/code") + 4] ^= MDB_INTEGERKEY; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawStore damaged = healthy;
    c.damage(damaged);
    writeBytes(file(), damaged.bytes);
    EXPECT_EQ(ObjectDb::checkFile(file()), std::vector<std::string>{c.index});
    EXPECT_EQ(fileBytes(file()), damaged.bytes);
    expectEveryRecord();
    EXPECT_TRUE(checkFilePages(file()).toRebuild.empty());
    EXPECT_NO_THROW(ObjectDb::checkRecords(file(), {itemSchema()}));
    {
      auto db = open();
      auto coll = db->collection<Item>();
      EXPECT_EQ(coll.query().indexEqualTo("code", "C17").findFirst()->id, 17);
      churn(coll, *db);
    }
    EXPECT_TRUE(ObjectDb::checkFile(file()).empty());
    expectEveryRecord();
  }
}

// One field of a leaf node's header in the records' own tree, as a disk would change it: the
// walk refuses nothing and names the tree; the next open writes it afresh from its pages, each
// node read through the room the page gives it, before anything else writes the file. A node
// whose key, flags or value size are off comes back whole, its value read from its room where
// that decodes. The store then passes every check, through later commits and a
// compaction (which the tree's old pages, neither in use nor free, make LMDB's copy refuse).
TEST_F(FileCheckTest, ARecordNodeWhoseHeaderIsOffIsReadThroughItsRoom) {
  const RawStore healthy(fileBytes(file()));
  // A node in the middle of a leaf in the middle of the tree, and one whose value lies on
  // overflow pages.
  const std::uint64_t root = healthy.root("c/Item");
  ASSERT_TRUE(healthy.isBranch(root));
  const std::uint64_t leaf = healthy.firstLeaf(healthy.child(root, healthy.keys(root) / 2));
  const std::size_t middle = healthy.node(leaf, healthy.keys(leaf) / 2);
  std::size_t big = 0;
  for (std::size_t i = 0; i < healthy.keys(root) && !big; ++i) {
    const std::uint64_t page = healthy.firstLeaf(healthy.child(root, i));
    for (std::size_t j = 0; j < healthy.keys(page) && !big; ++j) {
      if (healthy.u16(healthy.node(page, j) + 4) & 1) big = healthy.node(page, j);
    }
  }
  ASSERT_NE(big, 0u);
  const auto flip = [](std::size_t node, std::size_t at, unsigned char bit) {
    return [node, at, bit](RawStore& s) { s.bytes[node + at] = char(s.bytes[node + at] ^ bit); };
  };
  // The damaged node's value as it was.
  const std::string value = healthy.bytes.substr(middle + 8 + 8, healthy.u16(middle));
  const struct {
    const char* name;
    std::function<void(RawStore&)> damage;
    bool keptAside = false;
  } cases[] = {
      {"key size one more", flip(middle, 6, 0x01)},
      {"key size two more", flip(middle, 6, 0x02)},
      {"key size past the page", flip(middle, 7, 0x10)},
      {"flags LMDB never writes", flip(middle, 4, 0x08)},
      {"an inline value flagged as on overflow pages", flip(middle, 4, 0x01)},
      {"an inline value flagged as duplicates", flip(middle, 4, 0x04)},
      {"a value on overflow pages flagged inline", flip(big, 4, 0x01)},
      {"an overflow page's flag LMDB keeps in memory",
       [](RawStore& s) { s.bytes[s.pageAt(s.firstOverflow(s.root("c/Item"))) + 11] |= 0x40; }},
      {"value size one bit off", flip(middle, 0, 0x04)},
      {"value size past the page", flip(middle, 2, 0x01)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawStore damaged = healthy;
    c.damage(damaged);
    writeBytes(file(), damaged.bytes);
    const FilePages pages = checkFilePages(file());
    EXPECT_EQ(pages.toSalvage, std::vector<std::string>{"c/Item"});
    EXPECT_TRUE(pages.toRebuild.empty());
    std::vector<std::string> found;
    EXPECT_NO_THROW(ObjectDb::checkStore(file(), {itemSchema()}, &found));
    EXPECT_EQ(found, std::vector<std::string>{"c/Item"});
    EXPECT_EQ(ObjectDb::checkFile(file()), std::vector<std::string>{"c/Item"});
    EXPECT_EQ(fileBytes(file()), damaged.bytes);
    {
      auto db = open();
      const auto aside = db->read([&](const Txn& txn) { return db->setAside(txn); });
      if (c.keptAside) {
        EXPECT_EQ(db->collection<Item>().count(), std::size_t(kRecords - 1));
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside[0].collection, "Item");
        EXPECT_EQ(aside[0].key, healthy.bytes.substr(middle + 8, 8));
        EXPECT_EQ(aside[0].bytes.substr(0, value.size()), value);
      } else {
        EXPECT_TRUE(aside.empty());
      }
    }
    if (!c.keptAside) expectEveryRecord();
    EXPECT_TRUE(checkFilePages(file()).toSalvage.empty());
    EXPECT_NO_THROW(ObjectDb::checkRecords(file(), {itemSchema()}));
    {
      auto db = open();
      auto coll = db->collection<Item>();
      churn(coll, *db);
      db->compact();
      EXPECT_EQ(coll.count(), std::size_t(c.keptAside ? kRecords - 1 : kRecords));
    }
    EXPECT_TRUE(ObjectDb::checkFile(file()).empty());
    EXPECT_NO_THROW(ObjectDb::checkRecords(file(), {itemSchema()}));
  }
}

// A records tree's value on overflow pages whose node or run is off. A run two nodes claim is
// given to neither: both records are kept aside with their nodes' bytes, and neither holds the
// other's value. A run still found (the node's number pointing at the free list while the run
// lies unclaimed, or a bit of the run's own page number) is kept aside with its bytes.
TEST_F(FileCheckTest, AnOverflowRunIsGivenOnlyToItsOwnNode) {
  const RawStore healthy(fileBytes(file()));
  // The first two nodes whose values lie on overflow pages.
  std::vector<std::size_t> big;
  const std::uint64_t root = healthy.root("c/Item");
  for (std::size_t i = 0; i < healthy.keys(root) && big.size() < 2; ++i) {
    const std::uint64_t page = healthy.firstLeaf(healthy.child(root, i));
    for (std::size_t j = 0; j < healthy.keys(page) && big.size() < 2; ++j) {
      if (healthy.u16(healthy.node(page, j) + 4) & 1) big.push_back(healthy.node(page, j));
    }
  }
  ASSERT_EQ(big.size(), 2u);
  const std::size_t numberOfA = big[0] + 8 + 8;
  const std::uint64_t runA = healthy.u64(numberOfA);
  const std::uint64_t runB = healthy.u64(big[1] + 8 + 8);
  const std::string keyA = healthy.bytes.substr(big[0] + 8, 8);
  const std::string valueA = healthy.bytes.substr(healthy.pageAt(runA) + 16, healthy.u16(big[0]));
  const struct {
    const char* name;
    std::function<void(RawStore&)> damage;
    std::size_t aside;
    bool withItsBytes;
  } cases[] = {
      {"A's page number set to B's run", [=](RawStore& s) { s.put64(numberOfA, runB); }, 2, false},
      {"A's page number set to the free list's page",
       [=](RawStore& s) { s.put64(numberOfA, s.u64(s.meta() + RawStore::kFreeDb + RawStore::kRoot)); },
       1, true},
      {"a bit of the page number on A's run",
       [=](RawStore& s) { s.bytes[s.pageAt(runA)] = char(s.bytes[s.pageAt(runA)] ^ 0x04); }, 1,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawStore damaged = healthy;
    c.damage(damaged);
    writeBytes(file(), damaged.bytes);
    EXPECT_EQ(ObjectDb::checkFile(file()), std::vector<std::string>{"c/Item"});
    {
      auto db = open();
      auto coll = db->collection<Item>();
      EXPECT_EQ(coll.count(), std::size_t(kRecords) - c.aside);
      const auto aside = db->read([&](const Txn& txn) { return db->setAside(txn); });
      ASSERT_EQ(aside.size(), c.aside);
      const auto a = std::find_if(aside.begin(), aside.end(),
                                  [&](const ObjectDb::SetAside& e) { return e.key == keyA; });
      ASSERT_NE(a, aside.end());
      EXPECT_EQ(a->bytes == valueA, c.withItsBytes);
      std::uint64_t u = 0;
      for (const char byte : keyA) u = u << 8 | static_cast<unsigned char>(byte);
      EXPECT_FALSE(coll.get(std::int64_t(u ^ 0x8000000000000000ULL))) << "A holds a value";
    }
    EXPECT_TRUE(checkFilePages(file()).toSalvage.empty());
    EXPECT_NO_THROW(ObjectDb::checkRecords(file(), {itemSchema()}));
  }
}

// Random damage to a store's pages: the check answers every time, and a store that passes it is
// read whole and written to by LMDB, taking freed pages again, without ending the process.
TEST_F(FileCheckTest, RandomDamageIsAnsweredAndWhatPassesIsSafeToOpen) {
  const std::string healthy = fileBytes(file());
  const std::size_t pages = healthy.size() / RawStore::kPage;
  std::mt19937 rng(76);
  int refused = 0;
  for (int round = 0; round < 120; ++round) {
    std::string bytes = healthy;
    const std::size_t page = rng() % pages;
    const std::size_t at = page * RawStore::kPage;
    std::string what = "page " + std::to_string(page);
    if (round % 3 == 0) {
      // The header and the first node offsets.
      const std::size_t bit = rng() % (64 * 8);
      bytes[at + bit / 8] = char(bytes[at + bit / 8] ^ (1 << bit % 8));
      what += ", header bit " + std::to_string(bit);
    } else if (round % 3 == 1) {
      const std::size_t bit = rng() % (RawStore::kPage * 8);
      bytes[at + bit / 8] = char(bytes[at + bit / 8] ^ (1 << bit % 8));
      what += ", bit " + std::to_string(bit);
    } else {
      for (std::size_t i = 0; i < RawStore::kPage; ++i) bytes[at + i] = char(rng());
      what += ", random bytes";
    }
    SCOPED_TRACE(what);
    writeBytes(file(), bytes);
    try {
      ObjectDb::checkFile(file());
    } catch (const ObjectDbError&) {
      ++refused;
      continue;
    }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // An error is an answer too; only the way the process ends is looked at.
      try {
        auto db = open();
        readEverything(db->env());
        auto coll = db->collection<Item>();
        for (int batch = 0; batch < 4; ++batch) {
          std::vector<Item> more;
          for (int i = 0; i < 20; ++i) {
            Item it = makeItem(kAutoIncrement, i % 10, std::string(3000, 'n'));
            more.push_back(it);
          }
          coll.putAll(more);
        }
        readEverything(db->env());
      } catch (...) {
      }
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  }
  EXPECT_GT(refused, 10);
  RecordProperty("refused", refused);
}

// Opened on the newest meta page after the older one is written again as its copy: every
// record is there, and later commits, which free pages and take freed ones again, keep every
// record; with either meta page the newest.
TEST_F(FileCheckTest, AStoreWhoseOlderMetaPageAloneIsDamagedOpensWithEveryRecord) {
  std::set<int> newestSeen;
  for (int store = 0; store < 2; ++store) {
    if (newestSeen.count(RawStore(fileBytes(file())).newest)) {
      Item changed = itemNumbered(1);
      changed.label = "one more commit";
      open()->collection<Item>().put(changed);
    }
    const RawStore healthy(fileBytes(file()));
    newestSeen.insert(healthy.newest);
    const std::size_t older = std::size_t(1 - healthy.newest) * RawStore::kPage;
    const std::vector<std::pair<std::string, std::function<void(std::string&)>>> damages{
        {"magic", [&](std::string& b) { b[older + 16] = char(b[older + 16] ^ 1); }},
        {"flags", [&](std::string& b) { b[older + 10] = 0; }},
        {"cleared",
         [&](std::string& b) { std::fill_n(b.begin() + long(older), RawStore::kPage, '\0'); }},
        {"filled with other bytes",
         [&](std::string& b) { std::fill_n(b.begin() + long(older), RawStore::kPage, '\xde'); }},
        {"a leaf page's bytes",
         [&](std::string& b) {
           const std::size_t leaf = healthy.pageAt(healthy.firstLeaf(healthy.root("c/Item")));
           std::copy_n(healthy.bytes.begin() + long(leaf), RawStore::kPage, b.begin() + long(older));
         }},
        {"the id of a commit before in the wrong page",
         [&](std::string& b) {
           RawStore s(b);
           s.put64(older + RawStore::kTxnId, s.u64(older + RawStore::kTxnId) - 1);
           b = s.bytes;
         }},
    };
    for (const auto& [name, damage] : damages) {
      SCOPED_TRACE(name + ", newest meta page " + std::to_string(healthy.newest));
      std::string bytes = healthy.bytes;
      damage(bytes);
      writeBytes(file(), bytes);
      const FilePages pages = checkFilePages(file());
      EXPECT_TRUE(pages.olderMetaDamaged);
      EXPECT_EQ(pages.newestMeta, healthy.newest);
      // Its records are read through the newest meta page, and nothing is written or made.
      const auto before = filesIn(dir_.path());
      EXPECT_NO_THROW(ObjectDb::checkRecords(file(), {itemSchema()}));
      EXPECT_EQ(filesIn(dir_.path()), before);
      EXPECT_EQ(fileBytes(file()), bytes);
      expectEveryRecord();
      EXPECT_FALSE(checkFilePages(file()).olderMetaDamaged);
      {
        auto db = open();
        auto coll = db->collection<Item>();
        for (int round = 0; round < 6; ++round) {
          std::vector<Item> changed;
          for (int i = 1; i <= 3; ++i) {
            Item it = itemNumbered(i);
            it.label = std::string(std::size_t(5000 * (round % 3)), 'r') + std::to_string(round);
            changed.push_back(it);
          }
          coll.putAll(changed);
          EXPECT_NO_THROW(ObjectDb::checkFile(file()));
        }
      }
      expectEveryRecord();
    }
    writeBytes(file(), healthy.bytes);
  }
  EXPECT_EQ(newestSeen.size(), 2u);
}

// Meta page ids that are not one after the other, on a store whose newest commit is 16: where
// the page LMDB opens on holds the newest commit, the store passes and opens with every record,
// through later commits; where LMDB would open on the older commit, it is refused as it is.
TEST_F(FileCheckTest, MetaIdsNotOneAfterTheOtherPassOnlyWhereLmdbOpensTheNewestCommit) {
  const auto newestId = [&] {
    const RawStore s(fileBytes(file()));
    return s.u64(s.meta() + RawStore::kTxnId);
  };
  for (int round = 0; round < 40 && newestId() < 16; ++round) {
    Item changed = itemNumbered(1);
    changed.label = "commit " + std::to_string(round);
    open()->collection<Item>().put(changed);
  }
  const RawStore healthy(fileBytes(file()));
  ASSERT_EQ(healthy.u64(healthy.meta() + RawStore::kTxnId), 16u);
  const std::size_t newest = healthy.meta() + RawStore::kTxnId;
  const std::size_t older = (1 - std::size_t(healthy.newest)) * RawStore::kPage + RawStore::kTxnId;
  const struct {
    const char* name;
    std::size_t at;
    std::uint64_t id;
    const char* refusal;  // none: passes
  } cases[] = {
      {"newest 16 as 18", newest, 18, nullptr},
      {"newest 16 as 20", newest, 20, nullptr},
      {"older 15 as 13", older, 13, nullptr},
      {"older 15 as 11", older, 11, nullptr},
      {"newest 16 as 17", newest, 17, "may be the newest"},
      {"newest 16 as 0", newest, 0, "not one after the other"},
      {"older 15 as 31", older, 31, "not one after the other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawStore damaged = healthy;
    damaged.put64(c.at, c.id);
    writeBytes(file(), damaged.bytes);
    if (c.refusal) {
      try {
        ObjectDb::checkFile(file());
        ADD_FAILURE() << "the check passed";
      } catch (const ObjectDbError& error) {
        EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
      }
      EXPECT_EQ(fileBytes(file()), damaged.bytes);
      continue;
    }
    EXPECT_NO_THROW(ObjectDb::checkFile(file()));
    EXPECT_NO_THROW(ObjectDb::checkStore(file(), {itemSchema()}));
    EXPECT_EQ(fileBytes(file()), damaged.bytes);
    expectEveryRecord();
    {
      auto db = open();
      auto coll = db->collection<Item>();
      for (int round = 0; round < 6; ++round) {
        Item it = itemNumbered(2);
        it.label = std::string(std::size_t(5000 * (round % 3)), 'r') + std::to_string(round);
        coll.put(it);
      }
    }
    EXPECT_NO_THROW(ObjectDb::checkFile(file()));
    expectEveryRecord();
    writeBytes(file(), healthy.bytes);
  }
}

// Beside another process committing to the store, the checks read the commit they hold from
// reuse: none of them calls the store damaged over hundreds of walks.
TEST_F(FileCheckTest, ChecksBesideAProcessCommittingPass) {
  // Until stopped, or a bounded number of commits, each replacing 200 items and freeing pages
  // for the next ones.
  zelvora::test::WriterProcess writer(5000, [this] {
    auto db = std::shared_ptr<ObjectDb>(open());
    return std::function<void(int)>([db](int round) {
      std::vector<Item> batch;
      for (int i = 1; i <= 200; ++i) {
        Item it = itemNumbered((round * 200 + i) % kRecords + 1);
        it.label = std::string(std::size_t(round % 4) * 300, 'w') + std::to_string(round);
        batch.push_back(it);
      }
      db->collection<Item>().putAll(batch);
    });
  });
  int checks = 0;
  for (; checks < 300 && !writer.ended(); ++checks) {
    try {
      ObjectDb::checkFile(file());
      if (checks % 10 == 0) ObjectDb::checkStore(file(), {itemSchema()});
    } catch (const std::exception& error) {
      ADD_FAILURE() << "check " << checks << ": " << error.what();
      break;
    }
  }
  EXPECT_TRUE(writer.stop());
  RecordProperty("checks", checks);
  EXPECT_NO_THROW(ObjectDb::checkStore(file(), {itemSchema()}));
}

// Whether a process other than this one sees LMDB's lock on the lock file of `file` held, asked
// by a child of its own.
bool lockSeenByAnotherProcess(const std::filesystem::path& file) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = ::open((file.string() + "-lock").c_str(), O_RDONLY);
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_len = 1;
    _exit(fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The test of the lock answers for other processes alone, also while this process has the store
// open, and asking it never ends this process's own lock. A lock file that cannot be asked
// counts as held.
TEST_F(FileCheckTest, TheLockIsAskedOfOtherProcessesAndThisOnesStaysHeld) {
  // Another process holding the store open until stopped.
  const auto openInAnotherProcess = [this] {
    return std::make_unique<zelvora::test::WriterProcess>(1 << 30, [this] {
      auto db = std::shared_ptr<ObjectDb>(open());
      return std::function<void(int)>([db](int) { ::usleep(1000); });
    });
  };
  EXPECT_FALSE(openElsewhere(file()));
  {
    auto db = open();
    for (int n = 0; n < 20; ++n) ASSERT_FALSE(openElsewhere(file()));
    EXPECT_NO_THROW(ObjectDb::checkFile(file()));
    // LMDB is never opened twice on the file in one process.
    EXPECT_EQ(openShared(file(), 64), nullptr);
    EXPECT_TRUE(lockSeenByAnotherProcess(file())) << "asking ended this process's own lock";
    auto other = openInAnotherProcess();
    EXPECT_TRUE(openElsewhere(file()));
    EXPECT_TRUE(other->stop());
    EXPECT_FALSE(openElsewhere(file()));
    EXPECT_TRUE(lockSeenByAnotherProcess(file()));
  }
  EXPECT_FALSE(lockSeenByAnotherProcess(file()));
  {
    auto other = openInAnotherProcess();
    EXPECT_TRUE(openElsewhere(file()));
  }
  EXPECT_FALSE(openElsewhere(file()));
  // A lock file named by a link to itself.
  const std::filesystem::path lock = file().string() + "-lock";
  std::filesystem::remove(lock);
  std::filesystem::create_symlink(lock.filename(), lock);
  EXPECT_TRUE(openElsewhere(file()));
}

// An open that LMDB or the check of the file's length refuses leaves no note that the store is
// open in this process: a read through a held commit opens it again.
TEST_F(FileCheckTest, AnOpenThatFailsLeavesNoNoteBehind) {
  const std::string healthy = fileBytes(file());
  const std::string refused[] = {std::string(healthy.size(), '\x5a'),
                                 healthy.substr(0, healthy.size() / 2)};
  for (const std::string& bytes : refused) {
    writeBytes(file(), bytes);
    EXPECT_THROW(open(), ObjectDbError);
    writeBytes(file(), healthy);
    MDB_env* env = openShared(file(), 64);
    EXPECT_NE(env, nullptr) << "the failed open is still noted";
    if (env) mdb_env_close(env);
  }
}

// A commit may count pages it freed before writing them: a file that ends before such pages is
// whole and opens; one that ends before a page in use is cut short.
TEST_F(FileCheckTest, AFileEndingBeforeFreePagesAloneOpens) {
  const auto bigOnes = [] {
    std::vector<Item> big;
    for (int i = 1; i <= 20; ++i) {
      Item it = itemNumbered(kRecords + i);
      it.label = std::string(40000, 'y');
      big.push_back(it);
    }
    return big;
  };
  std::vector<std::int64_t> ids;
  for (int i = 1; i <= 20; ++i) ids.push_back(kRecords + i);
  {
    auto db = open();
    auto coll = db->collection<Item>();
    coll.putAll(bigOnes());
    db->write([&](WriteTxn& txn) { coll.removeAll(txn, ids); });
  }
  const FilePages pages = checkFilePages(file());
  ASSERT_LT(pages.lastUsedPage, pages.lastPage);
  std::filesystem::resize_file(file(), (pages.lastUsedPage + 1) * pages.pageSize);
  EXPECT_NO_THROW(ObjectDb::checkFile(file()));
  expectEveryRecord();
  {
    // Writes that take the missing pages again.
    auto db = open();
    auto coll = db->collection<Item>();
    coll.putAll(bigOnes());
    EXPECT_EQ(coll.get(kRecords + 20)->label, std::string(40000, 'y'));
    db->write([&](WriteTxn& txn) { coll.removeAll(txn, ids); });
  }
  EXPECT_NO_THROW(ObjectDb::checkFile(file()));
  expectEveryRecord();

  const FilePages again = checkFilePages(file());
  std::filesystem::resize_file(file(), again.lastUsedPage * again.pageSize);
  try {
    ObjectDb::checkFile(file());
    ADD_FAILURE() << "the check passed";
  } catch (const ObjectDbError& error) {
    EXPECT_NE(std::string(error.what()).find("is cut short"), std::string::npos) << error.what();
  }
  EXPECT_THROW(open(), ObjectDbError);
}

}  // namespace
}  // namespace zelvora::objectdb::test
