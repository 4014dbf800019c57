#include <gtest/gtest.h>
#include <lmdb.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "db_fixture.h"
#include "platform/objectdb/lmdb_support.h"
#include "platform/objectdb/object_db.h"

namespace zelvora::objectdb::test {
namespace {

DateTime at(int minute) { return DateTime::utc(2024, 3, 1).addSeconds(std::int64_t(minute) * 60); }

// The lists' index (holding the objects, or not), the periods' index and one
// over a bool and a double.
std::vector<CompositeIndexSchema> composites(bool holdsObjects) {
  return {
      {"list", {{"structureId"}, {"deleteAt", false, true}, {"updateAt", true}}, {}, holdsObjects},
      {"period", {{"structureId"}, {"deleteAt", false, true}, {"createAt"}}},
      {"flags", {{"active"}, {"price"}}},
  };
}

// Without its unique index, a put sorts its new objects' places with their
// entries instead of writing each at once.
CollectionSchema schemaWith(bool withComposites, bool holdsObjects, bool unique = true) {
  ItemSchemaOptions options;
  if (!unique) options.indexes.pop_back();
  CollectionSchema s = itemSchema(options);
  if (withComposites) s.compositeIndexes = composites(holdsObjects);
  return s;
}

// Many ties: four structures (one null), five change times, one in three deleted.
std::vector<Item> sampleItems() {
  std::vector<Item> items;
  for (int i = 0; i < 240; ++i) {
    Item it;
    it.id = (i * 37) % 240 + 1;  // stored out of id order
    if (i % 4 != 3) it.structureId = 1 + i % 4;
    it.updateAt = at(i % 5);
    if (i % 11 == 0) it.updateAt.reset();
    it.createAt = at(100 + i % 17);
    if (i % 3 == 1) it.deleteAt = at(200 + i % 2);
    if (i % 5 != 4) it.active = i % 2 == 0;
    if (i % 7 != 6) it.price = double(i % 9) - 2.0;
    it.label = "item " + std::to_string(i);
    items.push_back(std::move(it));
  }
  return items;
}

struct Case {
  const char* name;
  std::function<Query<Item>(Query<Item>)> query;
  const char* index;  // the index the query walks
};

Query<Item> listOf(Query<Item> q, std::optional<std::int64_t> structure) {
  return q.filter(Filter::isNull("deleteAt"))
      .filter(Filter::equalTo("structureId", structure))
      .sortByDesc("updateAt");
}

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"list", [](Query<Item> q) { return listOf(q, 1); }, "list"},
      {"page", [](Query<Item> q) { return listOf(q, 1).limit(10); }, "list"},
      {"second page", [](Query<Item> q) { return listOf(q, 2).offset(10).limit(10); }, "list"},
      {"past the end", [](Query<Item> q) { return listOf(q, 1).offset(500).limit(5); }, "list"},
      {"no structure", [](Query<Item> q) { return listOf(q, std::nullopt); }, "list"},
      {"deleted only",
       [](Query<Item> q) {
         return q.filter(Filter::isNotNull("deleteAt"))
             .filter(Filter::equalTo("structureId", 2))
             .sortByDesc("updateAt")
             .limit(7);
       },
       "list"},
      {"period",
       [](Query<Item> q) {
         return q.filter(Filter::equalTo("structureId", 1))
             .filter(Filter::isNull("deleteAt"))
             .filter(Filter::between("createAt", at(103), at(110)));
       },
       "period"},
      {"period, newest change first",
       [](Query<Item> q) {
         return q.filter(Filter::equalTo("structureId", 3))
             .filter(Filter::isNull("deleteAt"))
             .filter(Filter::between("createAt", at(103), at(110), false, false))
             .sortByDesc("updateAt");
       },
       "period"},
      {"period with a limit takes the ordered walk",
       [](Query<Item> q) {
         return q.filter(Filter::equalTo("structureId", 1))
             .filter(Filter::isNull("deleteAt"))
             .filter(Filter::greaterThan("createAt", at(108)))
             .sortByDesc("updateAt")
             .limit(4);
       },
       "list"},
      {"unsorted, whole",
       [](Query<Item> q) {
         return q.filter(Filter::isNull("deleteAt")).filter(Filter::equalTo("structureId", 3));
       },
       "list"},
      {"unsorted with a limit keeps id order",
       [](Query<Item> q) {
         return q.filter(Filter::isNull("deleteAt"))
             .filter(Filter::equalTo("structureId", 2))
             .limit(5);
       },
       "list"},
      {"range on a descending part",
       [](Query<Item> q) {
         return listOf(q, 1).filter(Filter::between("updateAt", at(1), at(3), true, false));
       },
       "list"},
      {"other direction sorts in memory",
       [](Query<Item> q) {
         return q.filter(Filter::isNull("deleteAt"))
             .filter(Filter::equalTo("structureId", 1))
             .sortBy("updateAt")
             .limit(9);
       },
       "list"},
      {"a second sort key", [](Query<Item> q) { return listOf(q, 3).sortByDesc("createAt"); },
       "list"},
      {"bool then double",
       [](Query<Item> q) {
         return q.filter(Filter::equalTo("active", true)).sortBy("price").offset(3).limit(20);
       },
       "flags"},
      {"null bool, double range",
       [](Query<Item> q) {
         return q.filter(Filter::isNull("active")).filter(Filter::between("price", -1.0, 3.0));
       },
       "flags"},
      {"sort alone on a leading part",
       [](Query<Item> q) { return q.sortBy("active").sortBy("price").limit(30); }, "flags"},
      {"or group reads every object",
       [](Query<Item> q) {
         return q
             .filter(Filter::anyOf(
                 {Filter::equalTo("structureId", 1), Filter::equalTo("structureId", 2)}))
             .sortByDesc("updateAt")
             .limit(12);
       },
       ""},
  };
  return table;
}

class CompositeIndexTest : public DbTest {
 protected:
  std::unique_ptr<ObjectDb> openNamed(const std::string& name, bool withComposites,
                                      std::function<void(std::size_t, std::size_t)> progress = {},
                                      bool holdsObjects = true, bool unique = true) {
    ObjectDb::Options o;
    o.directory = dir_.path();
    o.name = name;
    o.maxSizeMiB = 64;
    o.onIndexBuild = std::move(progress);
    return ObjectDb::open(o, {schemaWith(withComposites, holdsObjects, unique)});
  }

  // Every case gives the same ids through the indexes as through a full scan
  // and sort of the reference database, and walks the index it names.
  void expectSameResults(ObjectDb& indexed, ObjectDb& reference, const std::string& when) {
    auto a = indexed.collection<Item>();
    auto b = reference.collection<Item>();
    for (const Case& c : cases()) {
      SCOPED_TRACE(when + ": " + c.name);
      const Query<Item> qa = c.query(a.query());
      const Query<Item> qb = c.query(b.query());
      EXPECT_EQ(a.core().indexOf(qa.plan()), c.index);
      const auto ida = indexed.read([&](const Txn& t) { return qa.findIds(t); });
      const auto idb = reference.read([&](const Txn& t) { return qb.findIds(t); });
      EXPECT_EQ(ida, idb);
      EXPECT_EQ(qa.count(), qb.count());
      std::vector<std::int64_t> built;
      for (const Item& it : qa.findAll()) built.push_back(*it.id);
      EXPECT_EQ(built, ida);
      // A fields-only read gives the same objects and values (read from the
      // index's keys where its walk answers the query); unsorted, in the
      // walk's order.
      using Row = std::tuple<std::int64_t, std::optional<std::int64_t>, std::optional<std::int64_t>>;
      auto rowsOf = [](const Query<Item>& q) {
        std::vector<Row> rows;
        q.forEachFields({"updateAt", "structureId"},
                        [&](std::int64_t id, std::span<const FieldValue> v) {
                          auto value = [](const FieldValue& f) {
                            return f.isNull() ? std::nullopt : std::optional(f.i);
                          };
                          rows.emplace_back(id, value(v[0]), value(v[1]));
                        });
        if (q.plan().sort.empty()) std::sort(rows.begin(), rows.end());
        return rows;
      };
      const std::vector<Row> read = rowsOf(qa);
      EXPECT_EQ(read, rowsOf(qb));
      std::vector<std::int64_t> readIds;
      for (const Row& r : read) readIds.push_back(std::get<0>(r));
      if (qa.plan().sort.empty()) std::sort(readIds.begin(), readIds.end());
      EXPECT_EQ(readIds, qa.plan().sort.empty() ? [&] {
        auto sorted = ida;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
      }() : ida);
    }
  }

  void queriesGiveWhatAFullScanAndSortGive(const std::string& name, bool holds, bool unique);

  void change(ObjectDb& db) {
    auto items = db.collection<Item>();
    std::vector<Item> all = items.getAll();
    db.write([&](WriteTxn& txn) {
      for (Item& it : all) {
        const std::int64_t id = *it.id;
        if (id % 13 == 0) {
          items.remove(txn, id);
          continue;
        }
        if (id % 5 == 0) it.updateAt = at(int(id % 3) + 2);  // new ties
        if (id % 6 == 0) it.deleteAt = it.deleteAt ? std::nullopt : std::optional(at(300));
        if (id % 9 == 0) it.structureId = 2;
        items.put(txn, it);
      }
    });
  }
};

TEST_F(CompositeIndexTest, QueriesGiveWhatAFullScanAndSortGive) {
  struct Layout {
    const char* name;
    bool holds, unique;
  };
  for (const Layout& l : {Layout{"holding", true, true}, Layout{"holding-sorted", true, false},
                          Layout{"by-id", false, true}}) {
    SCOPED_TRACE(l.name);
    queriesGiveWhatAFullScanAndSortGive(l.name, l.holds, l.unique);
  }
}

void CompositeIndexTest::queriesGiveWhatAFullScanAndSortGive(const std::string& name, bool holds,
                                                             bool unique) {
  auto indexed = openNamed(name, true, {}, holds, unique);
  auto reference = openNamed(name + "-reference", false, {}, true, unique);
  std::vector<Item> items = sampleItems();
  indexed->collection<Item>().putAll(items);
  reference->collection<Item>().putAll(items);
  expectSameResults(*indexed, *reference, "stored");

  // One put of new objects holding a changed copy of one of them: the copy's
  // entries replace the first one's.
  std::vector<Item> batch;
  for (int i = 0; i < 3; ++i) {
    Item it;
    it.id = 500 + i % 2;
    it.structureId = 1 + i;
    it.updateAt = at(4 - i);
    it.createAt = at(120 + i);
    it.label = "batch " + std::to_string(i);
    batch.push_back(std::move(it));
  }
  indexed->collection<Item>().putAll(batch);
  reference->collection<Item>().putAll(batch);
  expectSameResults(*indexed, *reference, "a new object and its copy in one put");

  // Replaced, changed and removed objects move in or out of the index.
  change(*indexed);
  change(*reference);
  expectSameResults(*indexed, *reference, "changed");

  indexed.reset();
  indexed = openNamed(name, true, {}, holds, unique);
  expectSameResults(*indexed, *reference, "reopened");

  // Cleared: nothing is left in the index.
  indexed->collection<Item>().clear();
  EXPECT_TRUE(listOf(indexed->collection<Item>().query(), 1).findAll().empty());
}

TEST_F(CompositeIndexTest, AnExistingFileGainsItsIndexesAtOpen) {
  std::vector<Item> items = sampleItems();
  {
    auto older = openNamed("indexed", false);
    older->collection<Item>().putAll(items);
  }
  auto reference = openNamed("reference", false);
  reference->collection<Item>().putAll(items);
  auto storedBytes = [](ObjectDb& db, std::int64_t id) {
    return db.read([&](const Txn& t) {
      const auto bytes = *db.collection<Item>().core().getBytes(t, id);
      return std::vector<std::byte>(bytes.begin(), bytes.end());
    });
  };
  const std::vector<std::byte> before = storedBytes(*openNamed("indexed", false), 38);

  std::vector<std::pair<std::size_t, std::size_t>> progress;
  auto indexed = openNamed("indexed", true, [&](std::size_t done, std::size_t total) {
    progress.emplace_back(done, total);
  });
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), std::make_pair(items.size(), items.size()));
  expectSameResults(*indexed, *reference, "built at open");
  // The stored bytes of the objects are as they were.
  EXPECT_EQ(storedBytes(*indexed, 38), before);

  // Built once: the next open finds it.
  indexed.reset();
  progress.clear();
  indexed = openNamed("indexed", true, [&](std::size_t done, std::size_t total) {
    progress.emplace_back(done, total);
  });
  EXPECT_TRUE(progress.empty());
  change(*indexed);
  change(*reference);
  expectSameResults(*indexed, *reference, "changed after the build");

  // Id-table entries gone behind the program: the open keeps the objects at
  // their places under the ids the lists' index gives, as the mend does.
  indexed.reset();
  {
    // Straight through LMDB: the objects' database only.
    MDB_env* env = nullptr;
    ASSERT_EQ(mdb_env_create(&env), 0);
    mdb_env_set_maxdbs(env, 64);
    ASSERT_EQ(mdb_env_open(env, (dir_.path() / "indexed.mdb").c_str(), MDB_NOSUBDIR, 0600), 0);
    MDB_txn* txn = nullptr;
    MDB_dbi data;
    ASSERT_EQ(mdb_txn_begin(env, nullptr, 0, &txn), 0);
    ASSERT_EQ(mdb_dbi_open(txn, "c/Item", 0, &data), 0);
    for (std::int64_t id = 2; id < 60; id += 3) {
      unsigned char key[8];
      const std::uint64_t u = std::uint64_t(id) ^ 0x8000000000000000ULL;
      for (int i = 0; i < 8; ++i) key[i] = static_cast<unsigned char>(u >> (56 - 8 * i));
      MDB_val k{8, key};
      const int rc = mdb_del(txn, data, &k, nullptr);  // some were removed before
      EXPECT_TRUE(rc == 0 || rc == MDB_NOTFOUND) << rc;
    }
    ASSERT_EQ(mdb_txn_commit(txn), 0);
    mdb_env_close(env);
  }
  indexed = openNamed("indexed", true);
  expectSameResults(*indexed, *reference, "id-table entries gone");

  // The objects leave their places when the index no longer holds them, and
  // go back when it does again; their bytes stay as they were.
  indexed.reset();
  indexed = openNamed("indexed", true, {}, false);
  expectSameResults(*indexed, *reference, "objects back by id");
  indexed.reset();
  indexed = openNamed("indexed", true);
  expectSameResults(*indexed, *reference, "objects placed again");
  EXPECT_EQ(storedBytes(*indexed, 40), storedBytes(*reference, 40));

  // Dropped when no longer declared, built again when declared again.
  indexed.reset();
  openNamed("indexed", false).reset();
  indexed = openNamed("indexed", true);
  expectSameResults(*indexed, *reference, "declared again");
}

// A list walk looks its objects up in id order, stepping to an id a few keys
// on and seeking a farther one: every layout of ids gives the records a full
// scan and sort give.
TEST_F(CompositeIndexTest, ListObjectsAreFoundWhereverTheirIdsLie) {
  auto indexed = openNamed("indexed", true);
  auto reference = openNamed("reference", false);
  // Structure 1's ids: negative ones across 0, adjacent ones, gaps of 4 and 5
  // over other structures' ids, removed objects and deleted ones between, a
  // far one.
  struct Layout {
    std::int64_t id;
    std::int64_t structure;
    bool deleted = false;
    bool removed = false;
  };
  const std::vector<Layout> layout = {
      {-5, 1}, {-4, 2}, {-1, 1}, {1, 1},  {2, 1},        {3, 1},        {4, 1},
      {5, 1},  {6, 1},  {7, 2},  {8, 2},  {9, 2},        {10, 1},       {11, 2},
      {12, 2}, {13, 2}, {14, 2}, {15, 1}, {16, 1, false, true}, {17, 1, false, true},
      {18, 1}, {19, 1, true},    {20, 1, true},        {21, 1},       {22, 3},
      {1000, 1}, {1001, 2}, {1003, 1},
  };
  std::vector<Item> items;
  for (const Layout& l : layout) {
    Item it = makeItem(l.id, l.structure, "item " + std::to_string(l.id));
    it.updateAt = at(int((l.id * 7 % 11 + 11) % 11));  // not the ids' order, with ties
    if (l.deleted) it.deleteAt = at(400);
    items.push_back(std::move(it));
  }
  for (ObjectDb* db : {indexed.get(), reference.get()}) {
    db->collection<Item>().putAll(items);
    db->write([&](WriteTxn& txn) {
      for (const Layout& l : layout) {
        if (l.removed) db->collection<Item>().remove(txn, l.id);
      }
    });
  }
  const std::vector<std::pair<std::size_t, std::optional<std::size_t>>> windows = {
      {0, std::nullopt}, {0, 1}, {0, 5}, {3, 4}, {14, 10}, {40, 3}};
  auto expectSame = [&](const std::string& when) {
    for (const auto& [offset, limit] : windows) {
      SCOPED_TRACE(when + ", offset " + std::to_string(offset));
      auto query = [&](ObjectDb& db) {
        Query<Item> q = listOf(db.collection<Item>().query(), 1).offset(offset);
        return limit ? q.limit(*limit) : q;
      };
      EXPECT_EQ(indexed->collection<Item>().core().indexOf(query(*indexed).plan()), "list");
      const std::vector<Item> found = query(*indexed).findAll();
      EXPECT_EQ(found, query(*reference).findAll());
      if (offset == 0 && !limit) {
        EXPECT_EQ(found.size(), 14u);
      }
    }
  };
  expectSame("stored");
  indexed.reset();
  indexed = openNamed("indexed", true);
  expectSame("reopened");
}

// Objects taken back from their places (the index that held them no longer does) go back under
// the ids their places end with: an id table that does not name each of them (an entry damaged)
// leaves none behind, and the open with the holding index places them all again.
TEST_F(CompositeIndexTest, ObjectsLeaveTheirPlacesUnderTheirOwnIdsWhateverTheIdTableNames) {
  std::vector<Item> items = sampleItems();
  openNamed("held", true)->collection<Item>().putAll(items);
  {
    auto db = openNamed("held", true);
    db->write([&](WriteTxn& txn) {
      MDB_dbi table = 0;
      lmdb::check(mdb_dbi_open(txn.handle(), "c/Item", 0, &table), "Opening", "c/Item");
      const lmdb::IdKey id = lmdb::idKey(*items[3].id);
      MDB_val k = lmdb::val(id);
      lmdb::check(mdb_del(txn.handle(), table, &k, nullptr), "Deleting", "c/Item");
    });
  }
  {
    auto db = openNamed("held", true, {}, false);
    EXPECT_EQ(db->collection<Item>().count(), items.size());
    EXPECT_EQ(db->collection<Item>().get(*items[3].id), items[3]);
  }
  auto db = openNamed("held", true);
  EXPECT_EQ(db->collection<Item>().count(), items.size());
  EXPECT_EQ(db->collection<Item>().get(*items[3].id), items[3]);
}

TEST_F(CompositeIndexTest, BadDeclarationsAreRefused) {
  auto refused = [&](std::vector<IndexPart> parts) {
    CollectionSchema s = itemSchema();
    s.compositeIndexes = {{"bad", std::move(parts)}};
    ObjectDb::Options o;
    o.directory = dir_.path();
    o.name = "bad";
    EXPECT_THROW(ObjectDb::open(o, {s}), ObjectDbError);
  };
  refused({});
  refused({{"structureId"}, {"nothing"}});
  refused({{"label"}});  // a text is a null-or-not part only
  CollectionSchema twice = itemSchema();
  twice.compositeIndexes = {{"x", {{"structureId"}}}, {"x", {{"price"}}}};
  ObjectDb::Options o;
  o.directory = dir_.path();
  o.name = "twice";
  EXPECT_THROW(ObjectDb::open(o, {twice}), ObjectDbError);
  // The objects lie in one order only.
  CollectionSchema twoHolders = itemSchema();
  twoHolders.compositeIndexes = {{"x", {{"structureId"}}, {}, true}, {"y", {{"price"}}, {}, true}};
  o.name = "two-holders";
  EXPECT_THROW(ObjectDb::open(o, {twoHolders}), ObjectDbError);
}

}  // namespace
}  // namespace zelvora::objectdb::test
