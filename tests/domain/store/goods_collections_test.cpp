// The goods and documents collections in a real database: every record
// stored and read back whole, the indexes, and writes past the format's limits.
#include <gtest/gtest.h>

#include "domain/store/goods_records.h"
#include "domain/store/goods_store_fixture.h"

namespace zelvora {
namespace {

class GoodsCollectionsTest : public test::GoodsStoreTest {
 protected:
  // Stored without an id, read back by the id the database gave it, then
  // again after the database is reopened.
  template <class R>
  void roundTrip(std::int64_t seed) {
    R r = test::filled<R>(seed);
    r.id.reset();
    const std::int64_t id = db_->collection<R>().put(r);
    ASSERT_EQ(r.id, id);
    const auto back = db_->collection<R>().get(id);
    ASSERT_TRUE(back);
    EXPECT_EQ(test::storedDiff(r, *back), "");
    db_.reset();
    open();
    EXPECT_EQ(test::storedDiff(r, *db_->collection<R>().get(id)), "");
  }
};

TEST_F(GoodsCollectionsTest, EveryRecordStoresAndReadsBackWhole) {
  roundTrip<Equipement>(1);
  roundTrip<Facture>(2);
  roundTrip<Devis>(3);
  roundTrip<Commande>(4);
  roundTrip<Mesure>(5);
  roundTrip<DocumentLiee>(6);
  roundTrip<Depense>(7);
  roundTrip<Tache>(8);
  roundTrip<Catalogue>(9);
}

TEST_F(GoodsCollectionsTest, HashCodeIsRewrittenOnEveryPut) {
  Facture f{.id = 1, .reference = "F-1"};
  put(f);
  auto stored = [&] {
    auto q = db_->collection<Facture>().query().filter(
        objectdb::Filter::equalTo("hashCode", record::hashCode(f)));
    return q.count();
  };
  EXPECT_EQ(stored(), 1u);
  f.reference = "F-2";
  put(f);
  EXPECT_EQ(stored(), 1u);
  EXPECT_EQ(db_->collection<Facture>().count(), 1u);
}

TEST_F(GoodsCollectionsTest, BarCodeIndexKeepsDuplicatesAndLetterCase) {
  put<Equipement>({.id = 1, .codeBar = "ABC-1"});
  put<Equipement>({.id = 2, .codeBar = "ABC-1"});
  put<Equipement>({.id = 3, .codeBar = "abc-1"});
  auto byCode = [&](const char* code) {
    std::vector<std::int64_t> out;
    for (const auto& e :
         db_->collection<Equipement>().query().indexEqualTo("codeBar", code).findAll()) {
      out.push_back(*e.id);
    }
    return out;
  };
  EXPECT_EQ(byCode("ABC-1"), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(byCode("abc-1"), (std::vector<std::int64_t>{3}));

  put<Catalogue>({.id = 1, .isPublic = true});
  put<Catalogue>({.id = 2, .isPublic = false});
  EXPECT_EQ(db_->collection<Catalogue>().query().indexEqualTo("isPublic", true).count(), 1u);
}

// A batch whose one record passes the 24-bit limits fails as a whole with a
// clear error; nothing of it is stored and the database stays usable.
TEST_F(GoodsCollectionsTest, WritesPastTheFormatLimitsStoreNothing) {
  const std::string big(9 * 1024 * 1024, 'x');  // each line fits, the invoice does not
  Facture huge;
  huge.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  for (int i = 0; i < 2; ++i) {
    huge.equipements->push_back(
        std::make_shared<EquipementEmbedded>(EquipementEmbedded{.description = big}));
  }
  Facture small{.reference = "ok"};
  std::vector<Facture*> batch{&small, &huge};
  try {
    db_->collection<Facture>().putAll(batch);
    ADD_FAILURE() << "no error";
  } catch (const objectdb::LimitError& e) {
    EXPECT_EQ(std::string(e.what()), "A stored object of 16777216 bytes or more cannot be written");
  }
  EXPECT_EQ(db_->collection<Facture>().count(), 0u);
  EXPECT_FALSE(small.id);

  Devis text{.description = std::string(16 * 1024 * 1024, 'y')};
  EXPECT_THROW(put(text), objectdb::LimitError);
  EXPECT_EQ(db_->collection<Devis>().count(), 0u);

  put(small);
  EXPECT_EQ(db_->collection<Facture>().count(), 1u);
}

}  // namespace
}  // namespace zelvora
