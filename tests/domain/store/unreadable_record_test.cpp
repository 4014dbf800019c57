// A stored record whose bytes were damaged on disk, in a store of a few
// hundred clients: every read leaves it out alone and says so once, the check
// of every record names it without writing the file, and a put replaces it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "domain/store/client_store_fixture.h"
#include "domain/store/local_database.h"
#include "platform/objectdb/object_db.h"
#include "support/damaged_record.h"

namespace zelvora {
namespace {

constexpr std::int64_t kDamaged = 137;

class UnreadableRecordTest : public test::ClientStoreFixture {
 protected:
  void opened() override {
    told.clear();
    db->setUnreadableListener(
        [this](const std::string& collection, std::int64_t id) { told.emplace_back(collection, id); });
  }
  void damage(const test::RecordFlip& flip) {
    const test::SlotOf slot = [this](const char* name) {
      return db->collectionCore("Client").property(name)->slot;
    };
    test::damageStoredObject(*db, "Client", kDamaged,
                             [&](test::StoredBytes& b) { flip.flip(b, slot); });
  }
  std::string fileBytes() const {
    std::ifstream in(file(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::set<std::int64_t> idsOf(const std::vector<Client>& list) {
    std::set<std::int64_t> ids;
    for (const Client& c : list) ids.insert(*c.id);
    return ids;
  }
  std::vector<std::pair<std::string, std::int64_t>> told;
};

TEST_F(UnreadableRecordTest, EveryReadLeavesTheRecordOutAloneAndSaysSoOnce) {
  for (const test::RecordFlip& flip : test::unreadableFlips()) {
    SCOPED_TRACE(flip.what);
    fill(flip.what);
    damage(flip);
    ::testing::internal::CaptureStderr();

    const std::vector<Client> list = listQuery().findAll();
    EXPECT_EQ(list.size(), std::size_t(kClients - 1));
    EXPECT_FALSE(idsOf(list).contains(kDamaged));
    EXPECT_FALSE(db->collection<Client>().get(kDamaged));
    EXPECT_EQ(db->collection<Client>().get(kDamaged + 1)->nomComplet, "client 138");
    // The rows of a long list: every id from the index, the damaged one's record left out.
    const ListRows<Client> rows = listRows();
    EXPECT_EQ(rows.ids.size(), std::size_t(kClients));
    EXPECT_EQ(rows.read(rows.ids).size(), std::size_t(kClients - 1));
    // Field reads (sums, a search's texts) give every other record.
    std::set<std::int64_t> named;
    listQuery().query().forEachFields({"nomComplet"}, [&](std::int64_t id, auto) { named.insert(id); });
    named.erase(kDamaged);  // a field read that reads (a text before it changed) gives it
    EXPECT_EQ(named.size(), std::size_t(kClients - 1));
    // Conditions and sorts read on the stored bytes.
    const auto found = db->collection<Client>()
                           .query()
                           .filter(objectdb::Filter::contains("nomComplet", "client"))
                           .findAll();
    EXPECT_EQ(found.size(), std::size_t(kClients - 1));
    EXPECT_EQ(db->collection<Client>().query().sortBy("email").findAll().size(),
              std::size_t(kClients - 1));

    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(told, (decltype(told){{"Client", kDamaged}}));
    const std::size_t line = errors.find("Record 137 of \"Client\" left out");
    EXPECT_NE(line, std::string::npos) << errors;
    EXPECT_EQ(errors.find("Record ", line + 1), std::string::npos) << "one line: " << errors;
  }
}

TEST_F(UnreadableRecordTest, TheCheckOfEveryRecordNamesItWithoutWritingTheFile) {
  for (const test::RecordFlip& flip : test::unreadableFlips()) {
    SCOPED_TRACE(flip.what);
    fill(flip.what);
    db.reset();  // one environment of a file per process
    EXPECT_NO_THROW(objectdb::ObjectDb::checkRecords(file(), store::localDatabaseSchemas()));
    open();
    damage(flip);
    db.reset();
    const std::string before = fileBytes();
    try {
      objectdb::ObjectDb::checkRecords(file(), store::localDatabaseSchemas());
      ADD_FAILURE() << "the check passed";
    } catch (const objectdb::RecordDecodeError& e) {
      EXPECT_EQ(e.collection(), "Client");
      EXPECT_EQ(e.id(), kDamaged);
      EXPECT_NE(std::string(e.what()).find("Record 137 of \"Client\" does not decode"),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(fileBytes(), before) << "the check wrote the file";
  }
  EXPECT_NO_THROW(objectdb::ObjectDb::checkRecords(dir.path() / "none.mdb", {}));
}

TEST_F(UnreadableRecordTest, APutReplacesTheRecordAndARemoveTakesItOut) {
  for (const test::RecordFlip& flip : test::unreadableFlips()) {
    SCOPED_TRACE(flip.what);
    fill(flip.what);
    damage(flip);
    Client repaired{.id = kDamaged, .structureId = 10, .nomComplet = "repaired",
                    .updateAt = DateTime::utc(2025, 1, 1)};
    db->collection<Client>().put(repaired);
    // Reopened: the indexes hold one entry per object, the objects their places.
    open();
    const std::vector<Client> list = listQuery().findAll();
    ASSERT_EQ(list.size(), std::size_t(kClients));
    EXPECT_EQ(list.front().nomComplet, "repaired");
    EXPECT_EQ(idsOf(list).size(), std::size_t(kClients)) << "each client once";
    EXPECT_TRUE(told.empty());
    db.reset();
    EXPECT_NO_THROW(objectdb::ObjectDb::checkRecords(file(), store::localDatabaseSchemas()));
    open();

    damage(flip);
    EXPECT_TRUE(db->collection<Client>().remove(kDamaged));
    open();
    EXPECT_EQ(idsOf(listQuery().findAll()).size(), std::size_t(kClients - 1));
    EXPECT_EQ(listQuery().query().findIds(db->beginRead()).size(), std::size_t(kClients - 1));
  }
}

}  // namespace
}  // namespace zelvora
