// One bit of one client's entry in the id table, at its place, or in an index, in a store of a
// few hundred clients: every read goes on without it (or with it), the check of every record
// reports the entries, and the mend rebuilds them from the records so that every client is back.
#include <gtest/gtest.h>

#include <set>

#include "domain/store/client_schema.h"
#include "domain/store/local_database.h"
#include "platform/objectdb/object_db.h"
#include "support/damaged_record.h"
#include "support/raw_store.h"
#include "support/temp_dir.h"

namespace zelvora {
namespace {

constexpr int kClients = 300;
constexpr std::int64_t kDamaged = 137;
// The lists' index of clients: structureId (8 bytes), deleted or not (1), updateAt (8); a
// place is that key, then the id.
constexpr std::size_t kListKey = 17;

class DerivedEntriesTest : public ::testing::Test {
 protected:
  void fill(const std::string& folder) {
    directory = dir.path() / folder;
    open();
    std::vector<Client> all;
    for (int i = 1; i <= kClients; ++i) {
      all.push_back({.id = i,
                     .structureId = 10,
                     .nomComplet = "client " + std::to_string(i),
                     .updateAt = DateTime::utc(2024, 1, 1).addSeconds(i)});
    }
    db->collection<Client>().putAll(all);
  }
  void open() {
    db.reset();
    objectdb::ObjectDb::Options o;
    o.directory = directory;
    o.name = "zelvora";
    o.maxSizeMiB = 64;
    db = objectdb::ObjectDb::open(o, store::localDatabaseSchemas());
  }
  std::filesystem::path file() const { return directory / "zelvora.mdb"; }
  ClientQuery listQuery() {
    return clients(*db).deleteAtIsNull().structureIdEqualTo(10).sortByUpdateAtDesc();
  }
  ListRows<Client> rows() {
    return listQuery().findRows(
        std::shared_ptr<objectdb::ObjectDb>(db.get(), [](objectdb::ObjectDb*) {}));
  }
  // The clients the reads give: each once, the undamaged ones all there (the damaged one may
  // be given under the id its place wrongly ends with, until the mend).
  void expectEveryOtherClient(const std::vector<Client>& list) {
    std::set<std::int64_t> ids;
    for (const Client& c : list) ids.insert(*c.id);
    EXPECT_EQ(ids.size(), list.size()) << "a client twice";
    EXPECT_LE(list.size(), std::size_t(kClients));
    for (std::int64_t id = 1; id <= kClients; ++id) {
      if (id != kDamaged) {
        EXPECT_TRUE(ids.contains(id)) << id;
      }
    }
  }

  test::TempDir dir;
  std::filesystem::path directory;
  std::unique_ptr<objectdb::ObjectDb> db;
};

struct EntryFlip {
  const char* what;
  const char* database;
  std::function<bool(const test::EntryBytes& key, const test::EntryBytes& value)> names;
  std::function<void(test::EntryBytes& key, test::EntryBytes& value)> flip;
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
  };
  return flips;
}

TEST_F(DerivedEntriesTest, AFlippedEntryLeavesOneRecordOutUntilTheMendBringsItBack) {
  for (const EntryFlip& flip : entryFlips()) {
    SCOPED_TRACE(flip.what);
    fill(flip.what);
    test::changeEntry(*db, flip.database, flip.names, flip.flip);
    open();

    // Every read goes on, with every other client.
    ::testing::internal::CaptureStderr();
    expectEveryOtherClient(listQuery().findAll());
    ListRows<Client> before = rows();
    expectEveryOtherClient(before.read(before.ids));
    expectEveryOtherClient(db->collection<Client>().getAll());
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
    ListRows<Client> after = rows();
    EXPECT_EQ(after.read(after.ids).size(), std::size_t(kClients));
    EXPECT_EQ(clients(*db).structureIdEqualTo(10).count(), std::size_t(kClients));

    db.reset();
    EXPECT_NO_THROW(objectdb::ObjectDb::checkRecords(file(), store::localDatabaseSchemas()));
    open();
    EXPECT_TRUE(db->mendEntries().empty());
  }
}

}  // namespace
}  // namespace zelvora
