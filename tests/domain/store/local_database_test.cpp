/*
 * Opens the application's local database in a temporary directory and checks what it is made of.
 * One test writes records, closes the database and opens the same directory again to find them.
 * The other stores nothing: it asks the collections which index they would walk for a plan, built
 * by hand for the list queries and taken from typed queries for the periods.
 */
#include "domain/store/local_database.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "domain/store/depense_schema.h"
#include "domain/store/facture_schema.h"
#include "domain/store/structure_schema.h"
#include "support/temp_dir.h"

namespace zelvora {
namespace {

TEST(LocalDatabaseTest, OpensEveryCollectionAndReopens) {
  // Declared outside the block, because both openings must use the same directory.
  test::TempDir dir;
  {
    auto db = store::openLocalDatabase(dir.path());
    ASSERT_EQ(db->collections().size(), 21u);
    EXPECT_EQ(db->options().name, "zelvora");
    EXPECT_EQ(db->options().maxSizeMiB, 10240u);
    Structure s{.id = 3, .name = "Atelier"};
    db->collection<Structure>().put(s);
    // Saved without an id, so after reopening it is looked up by its structure.
    Facture f{.structureId = 3, .montantTotal = 1500.0};
    db->collection<Facture>().put(f);
    db->close();
  }
  auto db = store::openLocalDatabase(dir.path());
  EXPECT_EQ(db->collection<Structure>().get(3)->name, "Atelier");
  EXPECT_EQ(factures(*db).structureIdEqualTo(3).findAll().size(), 1u);
}

// The repositories' list query of every collection of a structure's records
// walks its "list" index; the periods' queries walk "period".
TEST(LocalDatabaseTest, ListAndPeriodQueriesWalkTheirIndexes) {
  test::TempDir dir;
  auto db = store::openLocalDatabase(dir.path());
  for (const auto& core : db->collections()) {
    const auto& parts = core->schema().compositeIndexes;
    const bool hasList = std::any_of(parts.begin(), parts.end(),
                                     [](const auto& c) { return c.name == "list"; });
    // property() is tested as a pointer, null for a field the collection lacks. Without both
    // fields a collection must have no "list" index, and there is no plan to check.
    if (!core->property("deleteAt") || !core->property("updateAt")) {
      EXPECT_FALSE(hasList) << core->name();
      continue;
    }
    EXPECT_TRUE(hasList) << core->name();
    objectdb::QueryPlan list;
    list.filter = objectdb::Filter::isNull("deleteAt");
    // Collections without a structureId are listed by the deletion condition and the sort alone;
    // their "list" index must serve that shorter plan.
    if (core->property("structureId")) {
      list.filter = list.filter.andAlso(objectdb::Filter::equalTo("structureId", 3));
    }
    list.sort.push_back({"updateAt", true, true});
    EXPECT_EQ(core->indexOf(list), "list") << core->name();
  }
  const DateTime from = DateTime::utc(2024, 6, 1), to = DateTime::utc(2024, 7, 1);
  // "list" also covers the deletion and structure conditions and the updateAt sort, yet the
  // createAt range must make "period" win.
  EXPECT_EQ(db->collectionCore("Facture").indexOf(factures(*db)
                                                      .deleteAtIsNull()
                                                      .structureIdEqualTo(3)
                                                      .createAtBetween(from, to)
                                                      .sortByUpdateAtDesc()
                                                      .query()
                                                      .plan()),
            "period");
  EXPECT_EQ(db->collectionCore("Depense").indexOf(depenses(*db)
                                                      .deleteAtIsNull()
                                                      .structureIdEqualTo(3)
                                                      .createAtBetween(from, to)
                                                      .query()
                                                      .plan()),
            "period");
}

}  // namespace
}  // namespace zelvora
