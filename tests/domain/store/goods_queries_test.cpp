// The query operations of the goods and documents collections, run in a
// real database with the meaning the repositories rely on.
#include <gtest/gtest.h>

#include <algorithm>

#include "domain/store/goods_store_fixture.h"
#include "support/tz.h"

namespace zelvora {
namespace {

// Each id is dereferenced unchecked, so the records passed in must carry one, as records read from
// the database do. The order of the result is kept, which lets a comparison with an Ids list check
// sorting as well as selection.
template <class R>
std::vector<std::int64_t> ids(const std::vector<R>& records) {
  std::vector<std::int64_t> out;
  for (const auto& r : records) out.push_back(*r.id);
  return out;
}
using Ids = std::vector<std::int64_t>;

// The tests count on these three being in ascending order, both for the updateAt sorts and as the
// ends of periods.
const DateTime kJan = DateTime::utc(2024, 1, 10);
const DateTime kFeb = DateTime::utc(2024, 2, 10);
const DateTime kMar = DateTime::utc(2024, 3, 10);

class GoodsQueriesTest : public test::GoodsStoreTest {};

// Each record misses or meets one condition that the queries below combine, so a step that is
// ignored shows up as an extra id.
TEST_F(GoodsQueriesTest, CommonStepsOnProducts) {
  put<Equipement>(
      {.id = 1, .structureId = 10, .equipementType = EquipementType::PRODUIT, .updateAt = kJan});
  put<Equipement>(
      {.id = 2, .structureId = 10, .equipementType = EquipementType::PRODUIT, .updateAt = kMar});
  // Deleted, with an updateAt between those of 1 and 2. Once deleted records are let in, it must
  // therefore appear in the middle: 2, 3, 1.
  put<Equipement>({.id = 3,
                   .structureId = 10,
                   .equipementType = EquipementType::PRODUIT,
                   .updateAt = kFeb,
                   .deleteAt = kFeb});
  put<Equipement>({.id = 4, .structureId = 11, .equipementType = EquipementType::PRODUIT});
  put<Equipement>({.id = 5, .equipementType = EquipementType::PRODUIT});
  put<Equipement>({.id = 6, .structureId = 10, .equipementType = EquipementType::SERVICE});
  put<Equipement>({.id = 7, .structureId = 10, .equipementType = EquipementType::SERVICE_DIRECT});
  // Has a fourniseurId but no equipementType, so the type queries must pass it over.
  put<Equipement>({.id = 8, .structureId = 10, .fourniseurId = 70, .updateAt = kFeb});

  // Holds 1, 2, 6, 7 and 8: record 3 is deleted, 4 belongs to structure 11 and 5 has no structure.
  // Several queries extend this one value, and the count at the end of the test must still be 5.
  const auto listed = equipements(*db_).deleteAtIsNull().structureIdEqualTo(10);
  EXPECT_EQ(
      ids(listed.equipementTypeEqualTo(EquipementType::PRODUIT).sortByUpdateAtDesc().findAll()),
      (Ids{2, 1}));
  EXPECT_EQ(ids(listed.equipementTypeEqualTo(EquipementType::SERVICE).findAll()), (Ids{6}));
  EXPECT_EQ(ids(listed.fourniseurIdEqualTo(70).findAll()), (Ids{8}));
  // With the deleted ones.
  EXPECT_EQ(ids(equipements(*db_)
                    .structureIdEqualTo(10)
                    .equipementTypeEqualTo(EquipementType::PRODUIT)
                    .sortByUpdateAtDesc()
                    .findAll()),
            (Ids{2, 3, 1}));
  // Null finds the records without a structure, and only those.
  EXPECT_EQ(ids(equipements(*db_).structureIdEqualTo(std::nullopt).findAll()), (Ids{5}));
  // The where clause ignores deletion; no record has the id 0.
  EXPECT_EQ(ids(equipements(*db_).idEqualTo(3).findAll()), (Ids{3}));
  EXPECT_TRUE(equipements(*db_).idEqualTo(0).findAll().empty());
  EXPECT_TRUE(equipements(*db_).idEqualTo(99).findAll().empty());
  // A query is a value: the steps leave the query they were applied to as it was.
  EXPECT_EQ(listed.count(), 5u);
}

// The invoices sit on, just inside and just outside the ends of March 2024 in UTC, and each of the
// others lacks one of the fields that the queries test.
TEST_F(GoodsQueriesTest, InvoicesByPeriodStatusAndSeller) {
  // Tokyo is nine hours ahead of UTC, so low.toLocal() shows 09:00 on the same day. In a zone
  // equal to UTC, comparing wall clock times instead of instants would go unnoticed.
  test::ScopedTz tz("Asia/Tokyo");
  const DateTime low = DateTime::utc(2024, 3, 1);
  // The last microsecond of March. Invoice 2 lies exactly on it and invoice 5 one microsecond
  // later, so an end that is treated as open, or rounded to milliseconds, changes the result.
  const DateTime high = DateTime::utc(2024, 3, 31, 23, 59, 59, 999, 999);
  put<Facture>({.id = 1,
                .structureId = 10,
                .vendeurId = 5,
                .factureStatus = FactureStatus::PAYE,
                .createAt = low});
  put<Facture>({.id = 2,
                .structureId = 10,
                .vendeurId = 6,
                .factureStatus = FactureStatus::AVANCES,
                .createAt = high,
                .updateAt = kMar});
  put<Facture>({.id = 3,
                .structureId = 10,
                .vendeurId = 5,
                .factureStatus = FactureStatus::NON_PAYE,
                .createAt = DateTime::utc(2024, 3, 15),
                .updateAt = kFeb});
  // One microsecond before the period, which must be enough to leave it out.
  put<Facture>({.id = 4,
                .structureId = 10,
                .factureStatus = FactureStatus::AVANCES,
                .createAt = low.addMicroseconds(-1)});
  put<Facture>({.id = 5,
                .structureId = 10,
                .factureStatus = FactureStatus::AVANCES,
                .createAt = high.addMicroseconds(1)});
  // An invoice without createAt belongs to no period, whatever the bounds.
  put<Facture>(
      {.id = 6, .structureId = 10, .factureStatus = FactureStatus::NON_PAYE});        // no createAt
  // Counts in the period but matches none of the status conditions, since its status is null.
  put<Facture>({.id = 7, .structureId = 10, .createAt = DateTime::utc(2024, 3, 2)});  // no status
  // Within the period and AVANCES, so the deletion condition alone keeps it out.
  put<Facture>({.id = 8,
                .structureId = 10,
                .factureStatus = FactureStatus::AVANCES,
                .deleteAt = kFeb,
                .createAt = DateTime::utc(2024, 3, 2)});

  // Queries without a sort step are expected in id order. By createAt, the four invoices of the
  // period would come as 1, 7, 3, 2.
  const auto base = factures(*db_).deleteAtIsNull().structureIdEqualTo(10);
  // Both ends included; a bound in local time selects the same instant.
  EXPECT_EQ(ids(base.createAtBetween(low, high).findAll()), (Ids{1, 2, 3, 7}));
  EXPECT_EQ(ids(base.createAtBetween(low.toLocal(), high.toLocal()).findAll()), (Ids{1, 2, 3, 7}));
  // Reversed bounds give an empty result; they are neither swapped nor refused.
  EXPECT_TRUE(base.createAtBetween(high, low).findAll().empty());

  // Invoices 2, 4, 5 and 8 are all AVANCES, but 4 and 5 fall outside the period and 8 is deleted.
  EXPECT_EQ(
      ids(base.createAtBetween(low, high).factureStatusEqualTo(FactureStatus::AVANCES).findAll()),
      (Ids{2}));
  // The two statuses are alternatives, so PAYE (1) and the missing status (7) drop out. Invoice 2
  // was updated in March and 3 in February, hence this order.
  EXPECT_EQ(ids(base.createAtBetween(low, high)
                    .factureStatusAnyOf({FactureStatus::NON_PAYE, FactureStatus::AVANCES})
                    .sortByUpdateAtDesc()
                    .findAll()),
            (Ids{2, 3}));
  // The seller condition applies to both statuses. If it were tied to NON_PAYE alone, invoice 2 of
  // seller 6 would come back through AVANCES.
  EXPECT_EQ(ids(base.createAtBetween(low, high)
                    .factureStatusAnyOf({FactureStatus::NON_PAYE, FactureStatus::AVANCES})
                    .vendeurIdEqualTo(5)
                    .findAll()),
            (Ids{3}));
  EXPECT_EQ(ids(base.createAtBetween(low, high).vendeurIdEqualTo(5).findAll()), (Ids{1, 3}));
}

TEST_F(GoodsQueriesTest, ExpensesByPeriodStateAccountAndOrder) {
  put<Depense>({.id = 1,
                .structureId = 10,
                .commandeId = 30,
                .neededByAccountId = 5,
                .depenseState = DemandeDepenseState::VALIDE,
                .createAt = kFeb});
  put<Depense>({.id = 2,
                .structureId = 10,
                .neededByAccountId = 6,
                .depenseState = DemandeDepenseState::EN_ATTENTTE,
                .createAt = kFeb});
  // Like expense 1 but created in March, so it shows whether the upper bound is applied.
  put<Depense>({.id = 3,
                .structureId = 10,
                .neededByAccountId = 5,
                .depenseState = DemandeDepenseState::VALIDE,
                .createAt = kMar});
  // Shares commandeId 30 with expense 1; being deleted, it must not appear in the query by order.
  put<Depense>({.id = 4, .structureId = 10, .commandeId = 30, .deleteAt = kMar});
  put<Depense>({.id = 5, .structureId = 10, .createAt = kFeb});  // no state

  const auto base = depenses(*db_).deleteAtIsNull().structureIdEqualTo(10);
  // Expenses 1, 2 and 5 were created exactly at the upper bound, which is included. Without a
  // state condition, 5 is listed although it has no state.
  EXPECT_EQ(ids(base.createAtBetween(kJan, kFeb).findAll()), (Ids{1, 2, 5}));
  EXPECT_EQ(ids(base.createAtBetween(kJan, kMar)
                    .depenseStateEqualTo(DemandeDepenseState::VALIDE)
                    .findAll()),
            (Ids{1, 3}));
  // Both VALIDE expenses are needed by account 5, so the extra condition keeps the same two.
  EXPECT_EQ(ids(base.createAtBetween(kJan, kMar)
                    .depenseStateEqualTo(DemandeDepenseState::VALIDE)
                    .neededByAccountIdEqualTo(5)
                    .findAll()),
            (Ids{1, 3}));
  EXPECT_EQ(ids(base.neededByAccountIdEqualTo(6).findAll()), (Ids{2}));
  EXPECT_EQ(ids(base.commandeIdEqualTo(30).findAll()), (Ids{1}));
}

TEST_F(GoodsQueriesTest, TasksAssignedToOrCreatedBy) {
  put<Tache>(
      {.id = 1, .structureId = 10, .employeAccountId = 5, .createAccountId = 9, .updateAt = kJan});
  // Created by account 5 but assigned to 6, so the combined query reaches it only through its
  // second alternative.
  put<Tache>(
      {.id = 2, .structureId = 10, .employeAccountId = 6, .createAccountId = 5, .updateAt = kMar});
  put<Tache>(
      {.id = 3, .structureId = 10, .employeAccountId = 6, .createAccountId = 9, .updateAt = kFeb});
  // This task and the next are assigned to account 5 but fail the structure or the deletion
  // condition. An "or" that is not grouped under those conditions would let them through.
  put<Tache>({.id = 4, .structureId = 11, .employeAccountId = 5});
  put<Tache>({.id = 5, .structureId = 10, .employeAccountId = 5, .deleteAt = kFeb});
  put<Tache>({.id = 6, .structureId = 10, .employeAccountId = 7});  // no creator

  const auto base = taches(*db_).deleteAtIsNull().structureIdEqualTo(10);
  EXPECT_EQ(ids(base.employeAccountIdEqualTo(5).findAll()), (Ids{1}));
  EXPECT_EQ(ids(base.createAccountIdEqualTo(5).findAll()), (Ids{2}));
  // Tasks 4, 5 and 6 all lack a creator; base has already dropped the first two.
  EXPECT_EQ(ids(base.createAccountIdEqualTo(std::nullopt).findAll()), (Ids{6}));
  // The deletion and structure conditions hold for both alternatives.
  EXPECT_EQ(ids(base.employeOrCreateAccountIdEqualTo(5, 5).sortByUpdateAtDesc().findAll()),
            (Ids{2, 1}));
  // Task 6 meets both alternatives, being assigned to 7 and having no creator, and is still listed
  // once. A null argument matches missing values here rather than switching the alternative off.
  EXPECT_EQ(ids(base.employeOrCreateAccountIdEqualTo(7, std::nullopt).findAll()), (Ids{6}));
}

// The catalogue query sets no structure condition, so public catalogues of structures 10 and 11
// are listed together.
TEST_F(GoodsQueriesTest, PublicCatalogueAndOrdersByStatus) {
  put<Catalogue>({.id = 1, .structureId = 10, .isPublic = true, .updateAt = kJan});
  put<Catalogue>({.id = 2, .structureId = 11, .isPublic = true, .updateAt = kFeb});
  put<Catalogue>({.id = 3, .structureId = 10, .isPublic = false});
  // isPublic stays null, which is neither true nor false: this catalogue must be missing from both
  // queries.
  put<Catalogue>({.id = 4, .structureId = 10});
  put<Catalogue>({.id = 5, .isPublic = true, .deleteAt = kFeb});
  EXPECT_EQ(
      ids(catalogues(*db_).deleteAtIsNull().isPublicEqualTo(true).sortByUpdateAtDesc().findAll()),
      (Ids{2, 1}));
  EXPECT_EQ(ids(catalogues(*db_).isPublicEqualTo(false).findAll()), (Ids{3}));

  // Orders have a collection of their own, so they can reuse the ids 1 to 4 of the catalogues.
  put<Commande>(
      {.id = 1, .structureId = 10, .commandeStatus = CommandeStatus::LIVRE, .updateAt = kJan});
  put<Commande>({.id = 2, .structureId = 10, .commandeStatus = CommandeStatus::EN_COURS});
  put<Commande>(
      {.id = 3, .structureId = 10, .commandeStatus = CommandeStatus::LIVRE, .updateAt = kFeb});
  // Without a status, so the LIVRE query skips it while the lookup by id still finds it.
  put<Commande>({.id = 4, .structureId = 10});
  EXPECT_EQ(ids(commandes(*db_)
                    .deleteAtIsNull()
                    .structureIdEqualTo(10)
                    .commandeStatusEqualTo(CommandeStatus::LIVRE)
                    .sortByUpdateAtDesc()
                    .findAll()),
            (Ids{3, 1}));
  EXPECT_EQ(commandes(*db_).idEqualTo(4).findFirst()->id, 4);
}

TEST_F(GoodsQueriesTest, CollectionsReadWhole) {
  std::vector<Devis> quotes{{.label = "a"}, {.label = "b"}};
  // The records are built without ids, and putAll writes the new ones back into the vector. The
  // lookup through documents[1].id at the end of the test depends on that.
  devis(*db_).putAll(quotes);
  std::vector<Mesure> measures{{.titre = "tour de taille"}};
  mesures(*db_).putAll(measures);
  std::vector<DocumentLiee> documents{{.title = "photo"}, {.title = "plan"}, {.title = "devis"}};
  documentLiees(*db_).putAll(documents);
  EXPECT_EQ(devis(*db_).getAll().size(), 2u);
  EXPECT_EQ(mesures(*db_).getAll().at(0).titre, "tour de taille");
  EXPECT_EQ(documentLiees(*db_).getAll().size(), 3u);
  EXPECT_EQ(documentLiees(*db_).get(*documents[1].id)->title, "plan");
}

}  // namespace
}  // namespace zelvora
