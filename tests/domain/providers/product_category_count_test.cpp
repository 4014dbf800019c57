// A product's save and deletion keep its categories' counts: one more in the
// category it joins, one less in the one it leaves, nothing stored when the
// category it joins is full; an edit keeps the product's creation date.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "domain/providers/category_repository_impl.h"
#include "domain/providers/equipement_repository_impl.h"
#include "sync_fixture.h"

namespace zelvora {
namespace {

using test::kStructureId;
using test::runTask;

class ProductCategoryCountTest : public test::SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    probe->setConnected(false);
    repo = sharedRepository<EquipementRepository, EquipementRepositoryImpl>();
  }

  void category(std::int64_t id, std::optional<std::int64_t> count,
                std::optional<std::int64_t> capacity, bool deleted = false) {
    Category c{.id = id, .structureId = kStructureId, .titre = "C" + std::to_string(id),
               .qteItem = count, .maxItem = capacity, .categoryType = CategoryType::PRODUIT};
    if (deleted) c.deleteAt = Clock::now();
    store(c);
  }
  std::optional<std::int64_t> count(std::int64_t id) { return stored<Category>(id).qteItem; }

  std::shared_ptr<EquipementRepository> repo;
};

TEST_F(ProductCategoryCountTest, SaveMovesTheCountsAndAFullCategoryRefuses) {
  category(1, 0, 2);
  category(2, 4, 0);             // no capacity: never full
  category(3, std::nullopt, 1);  // a count the record lacks counts as 0
  category(4, 0, 0, true);       // deleted: nothing counted

  const struct {
    const char* step;
    std::optional<std::int64_t> moveTo;
    bool refused;
    std::vector<std::optional<std::int64_t>> counts;  // categories 1, 2, 3, 4
  } steps[] = {
      {"new product into 1", 1, false, {1, 4, std::nullopt, 0}},
      {"saved again in 1", 1, false, {1, 4, std::nullopt, 0}},
      {"moved to 2", 2, false, {0, 5, std::nullopt, 0}},
      {"moved to 3", 3, false, {0, 4, 1, 0}},
      {"out of any", std::nullopt, false, {0, 4, 0, 0}},
      {"into the deleted 4", 4, false, {0, 4, 0, 0}},
      {"back into 3", 3, false, {0, 4, 1, 0}},
  };
  Equipement product{.name = "Câble", .equipementType = EquipementType::PRODUIT};
  for (const auto& s : steps) {
    product.categoryId = s.moveTo;
    const std::int64_t id = runTask(repo->saveProduit(product));
    EXPECT_GT(id, 0) << s.step;
    for (std::int64_t c = 1; c <= 4; ++c) {
      EXPECT_EQ(count(c), s.counts[static_cast<std::size_t>(c - 1)]) << s.step << " category " << c;
    }
  }

  // Category 3 holds 1 of 1: a second product is refused and nothing is stored.
  Equipement other{.categoryId = 3, .name = "Vis", .equipementType = EquipementType::PRODUIT};
  const std::size_t before = db->collection<Equipement>().getAll().size();
  EXPECT_THROW(runTask(repo->saveProduit(other)), CategoryFull);
  EXPECT_EQ(db->collection<Equipement>().getAll().size(), before);
  EXPECT_EQ(count(3), 1);
  EXPECT_FALSE(other.id.has_value() && db->collection<Equipement>().get(*other.id));

  // Moving the first product away makes room for it.
  product.categoryId = 1;
  runTask(repo->saveProduit(product));
  EXPECT_GT(runTask(repo->saveProduit(other)), 0);
  EXPECT_EQ(count(3), 1);
  EXPECT_EQ(count(1), 1);
  // Every category touched waits for its push with the product.
  EXPECT_FALSE(pending("Category").empty());
  EXPECT_FALSE(pending("Equipement").empty());
}

TEST_F(ProductCategoryCountTest, EditKeepsCreationDateAndDeletionFreesTheSlot) {
  category(1, 0, 1);
  Equipement product{.categoryId = 1, .name = "Prise", .equipementType = EquipementType::PRODUIT};
  const std::int64_t id = runTask(repo->saveProduit(product));
  const std::optional<DateTime> created = stored<Equipement>(id).createAt;
  ASSERT_TRUE(created);

  // An edit from a copy that carries another creation date keeps the stored one.
  Equipement edit = stored<Equipement>(id);
  edit.name = "Prise double";
  edit.createAt = created->addSeconds(3600);
  runTask(repo->saveProduit(edit));
  EXPECT_EQ(stored<Equipement>(id).createAt, created);
  EXPECT_EQ(stored<Equipement>(id).name, "Prise double");
  EXPECT_EQ(count(1), 1);

  Equipement gone = stored<Equipement>(id);
  EXPECT_TRUE(runTask(repo->deleteProduit(gone)));
  EXPECT_TRUE(stored<Equipement>(id).deleteAt.has_value());
  EXPECT_EQ(count(1), 0);
  // A second deletion of the same product takes nothing more off.
  EXPECT_TRUE(runTask(repo->deleteProduit(gone)));
  EXPECT_EQ(count(1), 0);
}

}  // namespace
}  // namespace zelvora
