// The store's change report: what each committed write changed, gathered per
// turn of the event loop and delivered once, for local writes, pulls and the
// logout's clearing.
#include "infrastructure/dal/store_changes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "domain/providers/sync_fixture.h"
#include "domain/store/category_schema.h"

namespace zelvora {
namespace {

using test::kStructureId;
using test::runTask;

class StoreChangesTest : public test::SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    report = StoreChanges::shared();
    ASSERT_NE(report, nullptr);
    QObject::connect(report.get(), &StoreChanges::changed, &receiver,
                     [this](const StoreReport& c) { reports.push_back(c); });
  }
  void turn() { QCoreApplication::processEvents(); }

  static Category category(std::int64_t id, const char* titre) {
    return Category{.id = id, .structureId = kStructureId, .titre = titre,
                    .categoryType = CategoryType::PRODUIT};
  }

  std::shared_ptr<StoreChanges> report;
  QObject receiver;
  std::vector<StoreReport> reports;
};

TEST_F(StoreChangesTest, OneReportPerTurnWithWhatWasCommitted) {
  auto categories = db->collection<Category>();
  Category a = category(1, "Tissus");
  Category b = category(2, "Perles");
  categories.put(a);
  categories.put(b);
  EXPECT_TRUE(reports.empty()) << "delivered when the event loop turns";
  turn();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].idsOf(Category::kClassName), (IdSet{1, 2}));
  EXPECT_FALSE(reports[0].touches(Equipement::kClassName));

  // The same bytes again, an aborted write and a failed one: no change.
  categories.put(a);
  {
    objectdb::WriteTxn txn = db->beginWrite();
    Category c = category(3, "Cuir");
    categories.put(txn, c);
    txn.abort();
  }
  EXPECT_THROW(db->write([&](objectdb::WriteTxn& txn) {
    Category c = category(4, "Lin");
    categories.put(txn, c);
    throw std::runtime_error("refused");
  }),
               std::runtime_error);
  turn();
  EXPECT_EQ(reports.size(), 1u);

  // A removal, then the logout's clearing, in one turn.
  categories.remove(2);
  db->write([&](objectdb::WriteTxn& txn) { db->clearAll(txn); });
  turn();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_TRUE(reports[1].wasCleared(Category::kClassName));
  EXPECT_TRUE(reports[1].wasCleared(Equipement::kClassName));
}

// A pull of many records from the backend is one report holding every id.
TEST_F(StoreChangesTest, APullIsOneReport) {
  constexpr int kPulled = 2000;
  for (int i = 1; i <= kPulled; ++i) {
    backend.putRecord("categories", Json{{"id", i},
                                         {"apiObjetId", test::kAccount},
                                         {"structureId", kStructureId},
                                         {"titre", "Rayon " + std::to_string(i)},
                                         {"categoryType", "PRODUIT"},
                                         {"updateAt", "2030-01-01T00:00:00.000"}});
  }
  probe->setConnected(true);
  runTask(synchroniser->syncCategorySchema(0));
  waitIdle();
  turn();
  std::size_t pulled = 0;
  std::size_t withCategories = 0;
  for (const StoreReport& c : reports) {
    if (c.touches(Category::kClassName)) ++withCategories;
    pulled += c.idsOf(Category::kClassName).size();
  }
  EXPECT_EQ(pulled, static_cast<std::size_t>(kPulled));
  EXPECT_EQ(withCategories, 1u);
}

}  // namespace
}  // namespace zelvora
