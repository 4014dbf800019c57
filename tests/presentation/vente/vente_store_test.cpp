// The point of sale follows the store: its stock changes are applied by the
// store to the stored record, never from the page's copy, and the store's
// reports bring other pages' and other devices' changes to it.
#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

#include <chrono>

#include "infrastructure/dal/services/commande_services.h"
#include "presentation/core/custom_toast.h"
#include "infrastructure/dal/store_changes.h"
#include "presentation/gestion_commandes/widgets/livraison_dialog.h"
#include "presentation/gestion_equipements/controllers/equipement_controller.h"
#include "presentation/vente/vente_fixture.h"
#include "support/run_task.h"

namespace zelvora::test {
namespace {

class VenteStoreTest : public VenteFixture {
 protected:
  // "Tissu wax": 10 bought, 4 left.
  void wax() {
    Equipement e = stored(1, 1000, 4);
    e.name = "Tissu wax";
    e.qteInitial = 10;
    db->collection<Equipement>().put(e);
  }

  // An order of 10 "Tissu wax", stored.
  Commande order() {
    EquipementEmbedded line{.id = 1, .name = "Tissu wax", .qteInitial = 10};
    Commande c{.id = 70,
               .structureId = kStructureId,
               .commandeStatus = CommandeStatus::LIVRE,
               .equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>(
                   1, std::make_shared<EquipementEmbedded>(line)),
               .createAt = Clock::now(),
               .updateAt = Clock::now()};
    db->collection<Commande>().put(c);
    return c;
  }

  // What another device's sale brings in a pull: the stored record, changed.
  void pulled(std::int64_t left) {
    Equipement e = *storedItem(1);
    e.qteRestante = left;
    e.updateAt = Clock::now();
    db->collection<Equipement>().put(e);
  }

  // Lets the store's report of the last writes reach the pages.
  void reports() {
    if (auto changes = StoreChanges::shared()) changes->flush();
    settle();
  }
};

// The point of sale is opened once; an order is received on the orders page,
// then "+" at the point of sale: the delivered units stay.
TEST_F(VenteStoreTest, ASaleNeverUndoesADelivery) {
  wax();
  load();
  ASSERT_EQ(catalogueItem(1)->qteRestante, 4);
  Commande received = order();
  std::vector<StockReceipt> rows = livraisonRows(received, {*storedItem(1)});
  CommandeServices orders;
  ASSERT_TRUE(runTask(orders.livrerCommande(received, rows)));
  ASSERT_EQ(storedItem(1)->qteInitial, 20);
  ASSERT_EQ(storedItem(1)->qteRestante, 14);
  reports();
  EXPECT_EQ(catalogueItem(1)->qteRestante, 14) << "the page shows the delivery";

  ASSERT_TRUE(runTask(vente->changeSelection(catalogueItem(1), 1)));
  EXPECT_EQ(storedItem(1)->qteInitial, 20);
  EXPECT_EQ(storedItem(1)->qteRestante, 13);
  EXPECT_EQ(storedItem(1)->qteSelectionne, 1);
  EXPECT_EQ(catalogueItem(1)->qteRestante, 13);

  // Another device sold 2 (a pull): the page shows it and the next unit
  // comes out of what the store holds.
  pulled(11);
  reports();
  EXPECT_EQ(catalogueItem(1)->qteRestante, 11);
  ASSERT_TRUE(runTask(vente->searchScan("1")));
  EXPECT_EQ(storedItem(1)->qteRestante, 10);
  EXPECT_EQ(storedItem(1)->qteSelectionne, 2);
  EXPECT_EQ(vente->panier.size(), 1u);
  EXPECT_EQ(vente->panier[0].qteSelectionne, 2);

  // Even without a report in between, a stale page copy is never stored.
  pulled(9);
  ASSERT_TRUE(runTask(vente->changeSelection(catalogueItem(1), -1)));
  EXPECT_EQ(storedItem(1)->qteRestante, 10);
  EXPECT_EQ(storedItem(1)->qteSelectionne, 1);
  idle();
}

// A pull of the structure that leaves the total as it was (a new name, a
// logo) keeps the amount the cashier typed; a new tax rate saved while a cart
// is open prices it again and refills "Reglement:" as every other change of
// the total does: nothing is left to pay and the sale goes through without
// the amount typed again.
TEST_F(VenteStoreTest, ATaxChangeRefillsTheAmountReceived) {
  wax();
  load();
  ASSERT_TRUE(runTask(vente->changeSelection(catalogueItem(1), 2)));
  EXPECT_EQ(vente->reglementField.text(), "2623.50");  // 2 x 1000 x 1.10 x 1.1925
  vente->reglementField.setText("3000");
  Structure renamed = *state->currentStructure;
  db->collection<Structure>().put(renamed);
  renamed.name = "Atelier Lune";
  renamed.urlMediaLogo = "http://127.0.0.1:9/logo.png";
  backend.putRecord("structures", record::toJson(renamed));
  runTask(synchroniser->syncStructureSchema(0));
  reports();
  ASSERT_EQ(state->currentStructure->name, "Atelier Lune");
  ASSERT_EQ(db->collection<Structure>().get(kStructureId)->name, "Atelier Lune");
  EXPECT_EQ(vente->reglementField.text(), "3000");
  EXPECT_EQ(price::toCents(vente->montantARendre()), 37650);
  Structure changed = *state->currentStructure;
  changed.tva = 0.0;
  changed.updateAt = Clock::now();
  state->updateSessionStructureInfo(changed);
  db->collection<Structure>().put(changed);
  reports();
  EXPECT_EQ(vente->reglementField.text(), "2200.00");
  EXPECT_EQ(price::toCents(vente->montantTotal()), 220000);
  EXPECT_EQ(price::toCents(vente->montantARendre()), 0);
  const std::optional<Facture> sold = runTask(vente->saveCurrentDevis0(false, false));
  ASSERT_TRUE(sold) << refusal().toStdString();
  EXPECT_EQ(sold->factureStatus, FactureStatus::PAYE);
  EXPECT_EQ(sold->resteApayer, 0.0);
  idle();
}

// A write that fails leaves the page as the store is, and says so.
TEST_F(VenteStoreTest, AFailedWriteLeavesThePageAsTheStoreIs) {
  wax();
  load();
  {
    objectdb::WriteTxn busy = db->beginWrite();  // the store cannot take another write
    EXPECT_FALSE(runTask(vente->changeSelection(catalogueItem(1), 1)));
    busy.abort();
  }
  EXPECT_EQ(catalogueItem(1)->qteRestante, 4);
  EXPECT_EQ(catalogueItem(1)->qteSelectionne, 0);
  EXPECT_TRUE(vente->panier.empty());
  EXPECT_TRUE(CustomToast::errorToastOpen());
  EXPECT_EQ(storedItem(1)->qteRestante, 4);
  EXPECT_EQ(storedItem(1)->qteSelectionne, 0);
}

// The selection at the point of sale and a delivery of the same product run
// interleaved: the delivery reads the product, the sale takes 3 units, then
// the delivery stores. The stock is the sum of both.
TEST_F(VenteStoreTest, InterleavedSaleAndDeliveryBothCount) {
  wax();
  load();
  Commande received = order();
  CommandeServices orders;
  auto delivery = [&]() -> QCoro::Task<bool> {
    std::vector<StockReceipt> rows = livraisonRows(received, {*storedItem(1)});
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return co_await orders.livrerCommande(received, rows);
  };
  auto sale = [&]() -> QCoro::Task<bool> {
    co_return co_await vente->changeSelection(catalogueItem(1), 3);
  };
  auto both = [&]() -> QCoro::Task<bool> {
    QCoro::Task<bool> delivering = delivery();
    QCoro::Task<bool> selling = sale();
    const bool sold = co_await std::move(selling);
    const bool delivered = co_await std::move(delivering);
    co_return sold && delivered;
  };
  ASSERT_TRUE(runTask(both()));
  EXPECT_EQ(storedItem(1)->qteInitial, 20);
  EXPECT_EQ(storedItem(1)->qteRestante, 4 - 3 + 10);
  EXPECT_EQ(storedItem(1)->qteSelectionne, 3);
  reports();
  EXPECT_EQ(catalogueItem(1)->qteRestante, 11);
  idle();
}

// The point of sale and the products page open on the same products: a
// change on either, and a pull, show on both; neither write loses the other's.
TEST_F(VenteStoreTest, TwoPagesOnTheSameProducts) {
  wax();
  load();
  auto products = std::make_shared<EquipementController>(std::make_shared<EquipementServices>(),
                                                         std::make_shared<CategoryServices>());
  runTask(products->getAllEquipement());
  const auto listed = [&]() -> std::optional<Equipement> {
    for (int row = 0; row < products->listEquipement->rowCount(); ++row) {
      const Equipement& e = products->listEquipement->record<Equipement>(row);
      if (e.id == 1) return e;
    }
    return std::nullopt;
  };
  ASSERT_TRUE(listed());

  // A unit sold at the point of sale shows on the products page.
  ASSERT_TRUE(runTask(vente->changeSelection(catalogueItem(1), 1)));
  reports();
  EXPECT_EQ(listed()->qteRestante, 3);

  // The products page renames it from its copy: the name shows at the point
  // of sale, and the unit selected there stays selected.
  auto edit = std::make_shared<Equipement>(*listed());
  edit->name = "Tissu wax hollandais";
  runTask(products->updateEquipement(edit));
  reports();
  EXPECT_EQ(catalogueItem(1)->name, "Tissu wax hollandais");
  EXPECT_EQ(storedItem(1)->qteSelectionne, 1);
  EXPECT_EQ(vente->panier.size(), 1u);

  // A pull changes it: both pages show it.
  pulled(7);
  reports();
  EXPECT_EQ(catalogueItem(1)->qteRestante, 7);
  EXPECT_EQ(listed()->qteRestante, 7);
  idle();
}

}  // namespace
}  // namespace zelvora::test
