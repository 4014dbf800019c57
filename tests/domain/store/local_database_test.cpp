#include "domain/store/local_database.h"

#include <gtest/gtest.h>

#include "domain/store/facture_schema.h"
#include "domain/store/structure_schema.h"
#include "support/temp_dir.h"

namespace zelvora {
namespace {

TEST(LocalDatabaseTest, OpensEveryCollectionAndReopens) {
  test::TempDir dir;
  {
    auto db = store::openLocalDatabase(dir.path());
    ASSERT_EQ(db->collections().size(), 20u);
    EXPECT_EQ(db->options().name, "zelvora");
    EXPECT_EQ(db->options().maxSizeMiB, 10240u);
    Structure s{.id = 3, .name = "Atelier"};
    db->collection<Structure>().put(s);
    Facture f{.structureId = 3, .montantTotal = 1500.0};
    db->collection<Facture>().put(f);
    db->close();
  }
  auto db = store::openLocalDatabase(dir.path());
  EXPECT_EQ(db->collection<Structure>().get(3)->name, "Atelier");
  EXPECT_EQ(factures(*db).structureIdEqualTo(3).findAll().size(), 1u);
}

}  // namespace
}  // namespace zelvora
