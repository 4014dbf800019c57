// The client and supplier collections in a real database: codec, index and
// the query operations the repositories use.
#include <gtest/gtest.h>

#include "domain/store/client_schema.h"
#include "domain/store/fourniseur_schema.h"
#include "platform/objectdb/object_db.h"
#include "support/temp_dir.h"

namespace zelvora {
namespace {

// Runs client queries and id assignment against a database opened in a temporary folder. SetUp
// opens the store and can be called again to reopen it, since the folder belongs to the fixture
// and outlives the connection. Each test fills the store through put and reads it back through the
// query builder or by id.
class ClientCollectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    objectdb::ObjectDb::Options o;
    o.directory = dir_.path();
    o.name = "zelvora";
    o.maxSizeMiB = 64;
    db_ = objectdb::ObjectDb::open(o, {ClientSchema(), FourniseurSchema()});
  }

  // Returns its own copy because storing fills in a missing id there, and the caller needs it.
  Client put(Client c) {
    db_->collection<Client>().put(c);
    return c;
  }

  // Declared before db_ so that the database is destroyed first, while its folder object still
  // exists.
  test::TempDir dir_;
  std::unique_ptr<objectdb::ObjectDb> db_;
};

TEST_F(ClientCollectionTest, ListQueryOfTheRepositories) {
  put({.id = 1, .structureId = 10, .nomComplet = "old", .updateAt = DateTime::utc(2024, 1, 1)});
  put({.id = 2, .structureId = 10, .nomComplet = "new", .updateAt = DateTime::utc(2024, 2, 1)});
  put({.id = 3, .structureId = 10, .nomComplet = "gone", .deleteAt = DateTime::utc(2024, 3, 1)});
  put({.id = 4, .structureId = 11, .nomComplet = "other"});
  put({.id = 5, .nomComplet = "none"});

  // Row 3 falls out as deleted, 4 and 5 by structure. The February row then precedes the January
  // one, the reverse of insertion order.
  const auto list =
      clients(*db_).deleteAtIsNull().structureIdEqualTo(10).sortByUpdateAtDesc().findAll();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].nomComplet, "new");
  EXPECT_EQ(list[1].nomComplet, "old");

  // An empty value selects the clients that have no structure; it does not switch the filter off.
  const auto withoutStructure = clients(*db_).structureIdEqualTo(std::nullopt).findAll();
  ASSERT_EQ(withoutStructure.size(), 1u);
  EXPECT_EQ(withoutStructure[0].id, 5);

  EXPECT_EQ(clients(*db_).idEqualTo(3).findFirst()->nomComplet, "gone");  // deleted too
  EXPECT_TRUE(clients(*db_).idEqualTo(0).findAll().empty());
}

TEST_F(ClientCollectionTest, AutoIncrementAndReopen) {
  Client c = put({.nomComplet = "new"});
  ASSERT_TRUE(c.id);
  EXPECT_NE(*c.id, 0);
  // Closes the store before SetUp opens it again; assignment alone would open the second while the
  // first was still open.
  db_.reset();
  SetUp();
  EXPECT_EQ(db_->collection<Client>().get(*c.id)->nomComplet, "new");
}

}  // namespace
}  // namespace zelvora
