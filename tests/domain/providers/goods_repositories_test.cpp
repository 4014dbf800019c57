// Repositories of products, categories, catalogue entries, invoices and
// expenses: their own queries and stamps, and the bulk write of products.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "domain/providers/catalogue_repository_impl.h"
#include "domain/providers/category_repository_impl.h"
#include "domain/providers/depense_repository_impl.h"
#include "domain/providers/equipement_repository_impl.h"
#include "domain/providers/collections.h"
#include "domain/providers/facture_repository_impl.h"
#include "sync_fixture.h"

namespace zelvora {
namespace {

using test::kStructureId;
using test::runTask;
using Ids = std::vector<std::int64_t>;

// Stores hand-made records straight into the test database, runs repository queries on them and
// compares the ids that come back, order included. The fixture starts offline, and the tests that
// look at pushes switch the connection on themselves, then wait for the backend to receive the
// records. Expected lists can be written as plain ids because base() derives a record's change and
// creation times from its id. idsOf() dereferences the id of each record, so it must be given
// records that have one.
template <class R>
Ids idsOf(const std::vector<R>& records) {
  Ids ids;
  for (const R& r : records) ids.push_back(*r.id);
  return ids;
}

// Records stored straight into the database, offline, so that lists read
// only them; the id orders them by updateAt (higher first in lists).
class GoodsRepositoriesTest : public test::SyncFixture {
 protected:
  // The base SetUp has to run first, since probe comes from the fixture it prepares.
  void SetUp() override {
    SyncFixture::SetUp();
    probe->setConnected(false);
  }
  // Builds a record without storing it. Both times follow from the id: id 3 is changed at start +
  // 3 s and created at start + 30 s, so a test can choose period bounds by id and predict the
  // order of a list.
  template <class R>
  R base(std::int64_t id, std::int64_t structure = kStructureId, bool deleted = false) {
    R r;
    r.id = id;
    r.structureId = structure;
    r.updateAt = start.addSeconds(id);
    r.createAt = start.addSeconds(10 * id);
    // Deletion is a mark on a record that stays in the database, so the tests can check which
    // queries leave it out.
    if (deleted) r.deleteAt = start;
    return r;
  }

  // A fixed instant, so that expected times do not depend on when the tests run.
  const DateTime start = DateTime::utc(2024, 5, 1, 8, 0).toLocal();
};

TEST_F(GoodsRepositoriesTest, ProductQueries) {
  auto repo = sharedRepository<EquipementRepository, EquipementRepositoryImpl>();
  // Sets the fields the product queries select on: type, structure, deletion and supplier.
  auto item = [&](std::int64_t id, EquipementType type, std::int64_t structure, bool deleted,
                  std::int64_t supplier) {
    Equipement e = base<Equipement>(id, structure, deleted);
    e.equipementType = type;
    e.fourniseurId = supplier;
    store(e);
  };
  // The other rows each differ from this one in a single respect: 2 in supplier, 3 and 4 in type,
  // 5 in deletion, 6 in structure. A wrong id in a list therefore shows which condition failed.
  item(1, EquipementType::PRODUIT, kStructureId, false, 5);
  item(2, EquipementType::PRODUIT, kStructureId, false, 6);
  item(3, EquipementType::SERVICE, kStructureId, false, 5);
  item(4, EquipementType::SERVICE_DIRECT, kStructureId, false, 5);
  item(5, EquipementType::PRODUIT, kStructureId, true, 5);
  item(6, EquipementType::PRODUIT, 11, false, 5);

  EXPECT_EQ(idsOf(runTask(repo->findAllEquipements())), (Ids{2, 1}));
  // SERVICE_DIRECT (4) is not part of this list, though the combined list below takes it.
  EXPECT_EQ(idsOf(runTask(repo->findAllServices())), (Ids{3}));
  EXPECT_EQ(idsOf(runTask(repo->findAllServiceAndEquipement())), (Ids{4, 3, 2, 1}));
  // Items 3 and 4 have supplier 5 as well but are not products; 5 is deleted and 6 belongs to
  // another structure.
  EXPECT_EQ(idsOf(runTask(repo->findAllEquipementsByFourniseur(5))), (Ids{1}));
  // The deleted product comes first because it has the latest change time. The structure and the
  // product type still limit the list.
  EXPECT_EQ(idsOf(runTask(repo->findAllEquipementsWithDeleted())), (Ids{5, 2, 1}));
}

TEST_F(GoodsRepositoriesTest, InvoiceQueriesOverAPeriod) {
  auto repo = sharedRepository<FactureRepository, FactureRepositoryImpl>();
  // createAt = start + 10 * id seconds; the period is [start + 20 s, start + 60 s].
  auto invoice = [&](std::int64_t id, FactureStatus status, std::int64_t seller,
                     std::int64_t structure = kStructureId, bool deleted = false) {
    Facture f = base<Facture>(id, structure, deleted);
    f.factureStatus = status;
    f.vendeurId = seller;
    store(f);
  };
  invoice(1, FactureStatus::NON_PAYE, 7);  // before the period
  invoice(2, FactureStatus::PAYE, 7);      // at the start
  invoice(3, FactureStatus::NON_PAYE, 8);
  invoice(4, FactureStatus::AVANCES, 7);
  // Created at start + 50 s, inside the period, so only its deletion can keep it out.
  invoice(5, FactureStatus::NON_PAYE, 7, kStructureId, true);
  invoice(6, FactureStatus::AVANCES, 8);  // at the end
  invoice(7, FactureStatus::AVANCES, 7);  // after the period
  // Created at start + 80 s, after the period, so it is the query for all invoices that shows
  // another structure's records are left out.
  invoice(8, FactureStatus::AVANCES, 7, 11);

  // Both bounds belong to the period: invoice 2 at exactly + 20 s and invoice 6 at exactly + 60 s
  // are expected.
  const DateTime from = start.addSeconds(20), to = start.addSeconds(60);
  // A task can be moved but not copied, so running a case moves its list out. The array is
  // therefore not const and each case runs once.
  struct Case {
    const char* query;
    QCoro::Task<std::vector<Facture>> list;
    Ids expected;
  };
  // Within the period, 2 is PAYE, 3 is NON_PAYE, and 4 and 6 are AVANCES. The "not fully paid"
  // query takes NON_PAYE and AVANCES alike, so it drops 2 only; for seller 7 it also loses 3 and
  // 6, which are seller 8's.
  Case cases[] = {
      {"all", repo->findAllFactures(), {7, 6, 4, 3, 2, 1}},
      {"period", repo->findAllFacturesByCreateDateBetween(from, to), {6, 4, 3, 2}},
      {"period, seller", repo->findAllFacturesByCreateDateBetweenByUser(from, to, 7), {4, 2}},
      {"status",
       repo->findAllFacturesByCreateDateBetweenAndStatus(from, to, FactureStatus::AVANCES),
       {6, 4}},
      {"status, seller",
       repo->findAllFacturesByCreateDateBetweenAndStatusByUserId(from, to, FactureStatus::AVANCES,
                                                                 8),
       {6}},
      {"not fully paid",
       repo->findAllFacturesByCreateDateBetweenAndPasToutPaye(from, to),
       {6, 4, 3}},
      {"not fully paid, seller",
       repo->findAllFacturesByCreateDateBetweenAndPasToutPayeByUserId(from, to, 7),
       {4}},
  };
  for (Case& c : cases) EXPECT_EQ(idsOf(runTask(std::move(c.list))), c.expected) << c.query;

  // The same period as rows built on demand: the ids and change times in list
  // order, each record read as stored when its row is shown.
  using Seller = std::optional<std::int64_t>;
  // An empty seller asks for the invoices of all sellers.
  for (const Seller seller : {Seller{}, Seller{7}}) {
    ListRows<Facture> rows = runTask(repo->findFactureRowsByCreateDateBetween(from, to, seller));
    const Ids expected = seller ? Ids{4, 2} : Ids{6, 4, 3, 2};
    EXPECT_EQ(rows.ids, expected);
    // These are ASSERTs because the loop below indexes keys by the expected size and would read
    // past a shorter list.
    ASSERT_EQ(rows.keyNames, std::vector<std::string>{"updateAt"});
    ASSERT_EQ(rows.keys.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // A key is the change time in microseconds; base() set it to start + id seconds, so the row
      // of invoice 4 must hold start + 4 s.
      EXPECT_EQ(rows.keys[i], start.addSeconds(expected[i]).microsecondsSinceEpoch());
    }
    // The last expected id is 2 in both rounds, an invoice of seller 7, and 99 was never stored.
    const std::vector<Facture> built = rows.read({expected.back(), 99});
    ASSERT_EQ(built.size(), 1u) << "an id not stored is left out";
    EXPECT_EQ(built.front().vendeurId, 7);
  }
}

// A period's rows are put in order after the query (the periods' index
// answers it): equal change times keep the ids' order and records without one
// come last, as the sorted list has them, for invoices and expenses alike.
TEST_F(GoodsRepositoriesTest, PeriodRowsAreInTheSortedListsOrder) {
  // id -> change time (seconds after start; -1: none), created in reverse order.
  const std::vector<std::pair<std::int64_t, int>> changes = {
      {1, 5}, {2, -1}, {3, 9}, {4, 5}, {5, 9}, {6, -1}, {7, 1}, {8, 5}};
  for (const auto& [id, at] : changes) {
    Facture f = base<Facture>(id);
    Depense d = base<Depense>(id);
    // Creation runs against the ids: 1 is created at start + 99 s and 8 at start + 92 s. A result
    // left in creation order, in either direction, would not match the expected list.
    f.createAt = d.createAt = start.addSeconds(100 - id);
    if (at < 0) {
      // base() has already set a change time, so it must be removed here.
      f.updateAt.reset();
      d.updateAt.reset();
    } else {
      f.updateAt = d.updateAt = start.addSeconds(at);
    }
    store(f);
    store(d);
  }
  const DateTime from = start, to = start.addSeconds(200);
  // Latest change first: 9 s (3, 5), 5 s (1, 4, 8), 1 s (7), then those without a time (2, 6). Ids
  // ascend within each group.
  const Ids sorted = {3, 5, 1, 4, 8, 7, 2, 6};
  auto factures = sharedRepository<FactureRepository, FactureRepositoryImpl>();
  EXPECT_EQ(idsOf(runTask(factures->findAllFacturesByCreateDateBetween(from, to))), sorted);
  EXPECT_EQ(runTask(factures->findFactureRowsByCreateDateBetween(from, to, std::nullopt)).ids,
            sorted);
  auto depenses = sharedRepository<DepenseRepository, DepenseRepositoryImpl>();
  EXPECT_EQ(idsOf(runTask(depenses->findAllDepensesByCreateDateBetween(from, to))), sorted);
  const ListRows<Depense> rows = runTask(depenses->findDepenseRowsByCreateDateBetween(from, to));
  EXPECT_EQ(rows.ids, sorted);
  ASSERT_EQ(rows.keys.size(), sorted.size());
  // The last row is record 6, which has no change time; kNoKey stands in its place.
  EXPECT_EQ(rows.keys.back(), ListRows<Depense>::kNoKey);
  EXPECT_EQ(rows.keys.front(), start.addSeconds(9).microsecondsSinceEpoch());
}

TEST_F(GoodsRepositoriesTest, ExpenseQueries) {
  auto repo = sharedRepository<DepenseRepository, DepenseRepositoryImpl>();
  auto expense = [&](std::int64_t id, DemandeDepenseState state, std::int64_t asker,
                     std::int64_t order, bool deleted = false) {
    Depense d = base<Depense>(id, kStructureId, deleted);
    d.depenseState = state;
    d.neededByAccountId = asker;
    d.commandeId = order;
    store(d);
  };
  expense(1, DemandeDepenseState::VALIDE, 7, 50);
  expense(2, DemandeDepenseState::VALIDE, 7, 51);
  expense(3, DemandeDepenseState::EN_ATTENTTE, 8, 50);
  expense(4, DemandeDepenseState::VALIDE, 8, 50);
  expense(5, DemandeDepenseState::VALIDE, 7, 50, true);
  expense(6, DemandeDepenseState::VALIDE, 7, 50);
  // Covers expenses 2, 3 and 4, created at + 20, + 30 and + 40 s. Expense 1 comes before the
  // period, 5 and 6 after it.
  const DateTime from = start.addSeconds(20), to = start.addSeconds(40);
  const auto valide = DemandeDepenseState::VALIDE;
  EXPECT_EQ(idsOf(runTask(repo->findAllDepenses())), (Ids{6, 4, 3, 2, 1}));
  EXPECT_EQ(idsOf(runTask(repo->findAllDepensesByCreateDateBetween(from, to))), (Ids{4, 3, 2}));
  // Expense 3 is in the period but still EN_ATTENTTE.
  EXPECT_EQ(idsOf(runTask(repo->findAllDepensesByCreateDateBetweenByState(valide, from, to))),
            (Ids{4, 2}));
  EXPECT_EQ(
      idsOf(runTask(repo->findAllDepensesByCreateDateBetweenByStateByAccount(valide, from, to, 7))),
      (Ids{2}));
  // Neither period nor state limits this query, so 1, 3 and 6 are included. Expense 2 is for order
  // 51 and 5 is deleted.
  EXPECT_EQ(idsOf(runTask(repo->findAllDepensesByCommandeId(50))), (Ids{6, 4, 3, 1}));
}

TEST_F(GoodsRepositoriesTest, CataloguesAndCategories) {
  auto catalogue = sharedRepository<CatalogueRepository, CatalogueRepositoryImpl>();
  auto entry = [&](std::int64_t id, std::int64_t structure, bool isPublic, bool deleted = false) {
    Catalogue c = base<Catalogue>(id, structure, deleted);
    c.isPublic = isPublic;
    store(c);
  };
  entry(1, kStructureId, true);
  entry(2, kStructureId, false);
  entry(3, 11, true);
  entry(4, 11, false);
  entry(5, kStructureId, true, true);
  // The structure's own entries are listed whether public or not.
  EXPECT_EQ(idsOf(runTask(catalogue->findAllMesCreations())), (Ids{2, 1}));
  // The public list crosses structures: 3 belongs to structure 11. Entry 5 is public but deleted.
  EXPECT_EQ(idsOf(runTask(catalogue->findAllCataloguesByPublic(true))), (Ids{3, 1}));

  auto category = sharedRepository<CategoryRepository, CategoryRepositoryImpl>();
  Category unit;
  unit.structureId = 99;
  unit.categoryType = CategoryType::UNITE;
  // The record is stamped in place: the structure 99 set above is replaced, and the new id is read
  // from unit further down.
  runTask(category->insertCategory(unit));
  EXPECT_EQ(unit.structureId, kStructureId);
  // Same type as unit, but deleted and of another structure, so the query by type must not return
  // it.
  Category other = base<Category>(2, 11, true);
  other.categoryType = CategoryType::UNITE;
  store(other);
  EXPECT_EQ(idsOf(runTask(category->findAllCategorysByType(CategoryType::UNITE))), (Ids{*unit.id}));
  EXPECT_TRUE(runTask(category->findAllCategorysByType(CategoryType::PRODUIT)).empty());
  // A search by id applies neither filter: it finds the deleted category of structure 11. An
  // unknown id gives an empty result.
  EXPECT_EQ(runTask(category->findCategoryById(2)), other);
  EXPECT_FALSE(runTask(category->findCategoryById(12345)));
}

TEST_F(GoodsRepositoriesTest, BulkWriteKeepsCreationDatesAndPushesOnce) {
  auto repo = sharedRepository<EquipementRepository, EquipementRepositoryImpl>();
  Equipement old = base<Equipement>(1);
  old.createAt = start.addSeconds(-365 * 86'400);
  old.equipementType = EquipementType::PRODUIT;
  store(old);

  probe->setConnected(true);
  const DateTime now = start.addSeconds(1000);
  // The clock stands still, so stamps can be compared exactly and both new ids are drawn in the
  // same millisecond.
  ScopedClock clock(now);
  std::vector<Equipement> items(3);
  // This item has the id of a stored record; the other two have none and receive one from the
  // write. The ids come back in the order of the items.
  items[0] = old;
  items[0].qteSelectionne = 4;
  items[1].structureId = kStructureId;
  items[2].structureId = kStructureId;
  const Ids ids = runTask(repo->updateAllEquipement(items));
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0], 1);
  EXPECT_NE(ids[1], ids[2]);  // new ids within one millisecond stay distinct
  EXPECT_EQ(stored<Equipement>(1).createAt, old.createAt);
  EXPECT_EQ(stored<Equipement>(1).updateAt, now);
  EXPECT_EQ(stored<Equipement>(ids[1]).createAt, now);
  EXPECT_EQ(stored<Equipement>(ids[1]).apiObjetId, test::kAccount);

  // The limit uses the steady clock because the scoped clock is frozen and a deadline measured on
  // it would never pass.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Waits for the first request before waiting for idle, which could otherwise be reached before
  // the push begins.
  while (backend.requestsTo("/api/sync/equipements").empty() &&
         std::chrono::steady_clock::now() < limit) {
    test::spinEventLoop(std::chrono::milliseconds(5));
  }
  waitIdle();
  const auto posts = backend.requestsTo("/api/sync/equipements");
  // The three records travel in a single request.
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].jsonBody().size(), 3u);

  backend.clearJournal();
  std::vector<Equipement> none;
  EXPECT_TRUE(runTask(repo->updateAllEquipement(none)).empty());
  waitIdle();
}

// A sale keeps the rates it was priced with beside its invoice, on this
// device only: the invoice is pushed as it is, the rates never, and the
// account's clearing takes them with the rest.
TEST_F(GoodsRepositoriesTest, ASaleKeepsItsRatesOnThisDeviceOnly) {
  auto repo = sharedRepository<FactureRepository, FactureRepositoryImpl>();
  probe->setConnected(true);
  // Id 0 only serves to obtain the times from base(); it is cleared so that the insert assigns a
  // real one.
  Facture sale = base<Facture>(0);
  sale.id.reset();
  sale.montantTotal = 8.07;
  std::vector<Equipement> sold;
  const std::int64_t id =
      runTask(repo->insertFactureVente(sale, sold, price::Rates{0.0, 15.251, 2.5}));
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Here the wait is for the backend to hold the invoice, not just for a request to arrive.
  while (backend.records("factures").empty() && std::chrono::steady_clock::now() < limit) {
    test::spinEventLoop(std::chrono::milliseconds(5));
  }
  waitIdle();

  const std::optional<price::Rates> kept = repo->saleRatesOf(id);
  ASSERT_TRUE(kept);
  // A rate of zero is kept as a value, not treated as missing.
  EXPECT_EQ(kept->margeProduit, 0.0);
  EXPECT_EQ(kept->tva, 15.251);
  EXPECT_EQ(kept->remise, 2.5);
  EXPECT_EQ(backend.records("factures").size(), 1u);
  // The invoice has left the queue of pending pushes, and the rates never stay in it: their
  // collection has both sync flags off.
  EXPECT_TRUE(pending("Facture").empty());
  EXPECT_TRUE(pending("SaleRates").empty());
  EXPECT_FALSE(collectionOf("SaleRates").sync);
  EXPECT_FALSE(collectionOf("SaleRates").syncEveryStored);
  // An invoice this device did not sell has none.
  store(base<Facture>(77));
  EXPECT_FALSE(repo->saleRatesOf(77));

  // clearAll works inside the write transaction it is given; the rates are looked up once that
  // write has returned.
  db->write([&](objectdb::WriteTxn& txn) { db->clearAll(txn); });
  EXPECT_FALSE(repo->saleRatesOf(id));
}

}  // namespace
}  // namespace zelvora
