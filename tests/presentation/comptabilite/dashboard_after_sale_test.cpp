// A shop's day with the dashboard, the point of sale and the products page
// open over the loopback backend: the pages follow what a sale stores without
// asking the backend again, and the sale's records settle on one route each.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "core/record/record_ops.h"
#include "domain/prices/price_rules.h"
#include "domain/providers/password_hashes.h"
#include "infrastructure/dal/services/commande_services.h"
#include "infrastructure/dal/services/login_services.h"
#include "infrastructure/dal/store_changes.h"
#include "presentation/comptabilite/controllers/comptabilite_controller.h"
#include "presentation/gestion_commandes/widgets/livraison_dialog.h"
#include "presentation/gestion_equipements/controllers/equipement_controller.h"
#include "presentation/vente/vente_fixture.h"
#include "support/run_task.h"

namespace zelvora::test {
namespace {

constexpr std::int64_t kProduct = 1;
constexpr std::int64_t kService = 2;

class DashboardAfterSaleTest : public VenteFixture {
 protected:
  void SetUp() override {
    VenteFixture::SetUp();
    // A product and a service the backend already holds, each on its route.
    Equipement product = stored(kProduct, 1000, 20);
    product.name = "Tissu wax";
    db->collection<Equipement>().put(product);
    Equipement service = stored(kService, 5000, 0, EquipementType::SERVICE);
    service.name = "Retouche";
    db->collection<Equipement>().put(service);
    backend.putRecord("equipements", record::toJson(product));
    backend.putRecord("services", record::toJson(service));
    // The manager who approves a discount.
    menu->users().add(UserAccount{.id = 21,
                                  .apiObjetId = kAccount,
                                  .phone = "600000021",
                                  .structureId = kStructureId,
                                  .firstName = "Gérante",
                                  .role = UserRole::MANAGER});
    PasswordHashes(*prefs).remember(21, "pw-manager");

    dashboard = std::make_shared<ComptabiliteController>(std::make_shared<ComptabiliteServices>(),
                                                         std::make_shared<UserAccountServices>(),
                                                         std::make_shared<PresenceServices>());
    products = std::make_shared<EquipementController>(std::make_shared<EquipementServices>(),
                                                      std::make_shared<CategoryServices>());
    StoreChanges::follow(&watcher, [this](const StoreReport& r) {
      if (r.touches(Equipement::kClassName)) ++equipementReports;
    });
  }

  void TearDown() override {
    dashboard.reset();
    products.reset();
    VenteFixture::TearDown();
  }

  // Every page opens (each pulls once), then a delivery of 10 products.
  void openPagesAndDeliver() {
    runTask(dashboard->onReady());
    load();
    runTask(products->onReady());
    idle();
    Commande c{.id = 70,
               .structureId = kStructureId,
               .commandeStatus = CommandeStatus::LIVRE,
               .equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>(
                   1, std::make_shared<EquipementEmbedded>(
                          EquipementEmbedded{.id = kProduct, .name = "Tissu wax", .qteInitial = 10})),
               .createAt = Clock::now(),
               .updateAt = Clock::now()};
    db->collection<Commande>().put(c);
    CommandeServices orders;
    std::vector<StockReceipt> rows = livraisonRows(c, {*storedItem(kProduct)});
    ASSERT_TRUE(runTask(orders.livrerCommande(c, rows)));
    idle();
  }

  // The requests the backend receives while the event loop runs for `window`,
  // by path, and how many of them pushed nothing (pulls).
  struct Traffic {
    std::map<std::string, int> requests;
    std::map<std::string, int> pulls;
    int total = 0;
  };
  Traffic trafficDuring(std::chrono::milliseconds window) {
    const std::size_t before = backend.journal().size();
    spinEventLoop(window);
    Traffic t;
    const auto& journal = backend.journal();
    for (std::size_t i = before; i < journal.size(); ++i) {
      ++t.requests[journal[i].path];
      if (journal[i].body.trimmed() == "[]") ++t.pulls[journal[i].path];
      ++t.total;
    }
    return t;
  }

  // The four cards as the stored invoices and expenses give them.
  void expectCardsAsStored() {
    double recu = 0, impayees = 0;
    for (const Facture& f : storedFactures()) {
      if (f.deleteAt) continue;
      const double rest = f.resteApayer.value_or(0);
      recu += f.montantTotal.value_or(0) - rest;
      const bool open = f.factureStatus == FactureStatus::NON_PAYE ||
                        f.factureStatus == FactureStatus::AVANCES;
      if (open && price::toCents(rest) > 0) impayees += rest;
    }
    ASSERT_EQ(dashboard->statCards.size(), 4u);
    const auto card = [&](std::size_t i) {
      return dashboard->statCards[i].value(QStringLiteral("somme")).toDouble();
    };
    EXPECT_EQ(price::toCents(card(0)), price::toCents(recu));
    EXPECT_EQ(price::toCents(card(1)), 0);  // no expense
    EXPECT_EQ(price::toCents(card(3)), price::toCents(impayees));
    EXPECT_GT(recu, 0.0);
  }

  QObject watcher;
  int equipementReports = 0;
  std::shared_ptr<ComptabiliteController> dashboard;
  std::shared_ptr<EquipementController> products;
};

// Sales of a product and a service whose selection push was answered before
// the checkout: afterwards the pages show the sale from the store, the
// backend hears of it once (no pull loop), and pulls of both routes change
// nothing on the device.
TEST_F(DashboardAfterSaleTest, ASaleCausesAFewRequestsAndTheCardsShowIt) {
  struct Case {
    const char* what;
    bool client;
    bool discount;
    bool partPayment;
  };
  const Case cases[] = {{"cash", false, false, false},
                        {"client, approved discount, part payment", true, true, true},
                        {"part payment", false, false, true}};
  openPagesAndDeliver();
  ASSERT_EQ(storedItem(kProduct)->qteRestante, 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t saleStart = backend.journal().size();
    ASSERT_TRUE(runTask(vente->changeSelection(catalogueItem(kService), 1)));
    idle();  // the service's selection push is answered
    ASSERT_TRUE(runTask(vente->changeSelection(catalogueItem(kProduct), 2)));
    idle();
    if (c.client) {
      vente->currentClient.set(ClientEmbedded{.id = 601,
                                              .apiObjetId = kAccount,
                                              .structureId = kStructureId,
                                              .nomComplet = "Mme Ekwalla"});
    }
    if (c.discount) {
      vente->remiseField.setText("500");
      ASSERT_TRUE(runTask(vente->approveRemise("pw-manager")));
    }
    const double total = vente->computeFacture();
    vente->reglementField.setText(QString::number(c.partPayment ? total / 2 : total, 'f', 2));
    // A part payment is the quote with an advance ("GENERER UN DEVIS AVEC AVANCE OU PAYE").
    ASSERT_TRUE(runTask(vente->saveCurrentDevis0(true, c.partPayment)));

    const Traffic after = trafficDuring(std::chrono::milliseconds(2500));
    std::printf("requests in the 2.5 s after a sale (%s): %d\n", c.what, after.total);
    for (const auto& [path, n] : after.pulls) EXPECT_LE(n, 1) << path << " pulled again";
    for (const auto& [path, n] : after.requests) EXPECT_LE(n, 3) << path;
    EXPECT_LE(after.total, 12);
    idle();
    const std::size_t saleRequests = backend.journal().size() - saleStart;
    std::printf("requests of the whole sale, selections included (%s): %zu\n", c.what,
                saleRequests);
    EXPECT_LE(saleRequests, 20u);
    expectCardsAsStored();
  }

  // The sold service lives on the services route alone, and pulls of both
  // routes find nothing new.
  for (const Json& e : backend.records("equipements")) {
    EXPECT_NE(e.value("id", std::int64_t{0}), kService) << "a service on the products route";
  }
  const int reportsBefore = equipementReports;
  runTask(synchroniser->sync(Equipement::kClassName, 0));
  runTask(synchroniser->sync(Equipement::kClassName, 0));
  idle();
  EXPECT_EQ(equipementReports, reportsBefore);

  // A dashboard opened anew (a restart) shows the same figures at once.
  dashboard = std::make_shared<ComptabiliteController>(std::make_shared<ComptabiliteServices>(),
                                                       std::make_shared<UserAccountServices>(),
                                                       std::make_shared<PresenceServices>());
  runTask(dashboard->onReady());
  expectCardsAsStored();
}

// A backend that already holds a stale copy of a service on the products
// route (from an earlier version): the newest copy is kept on the device and
// sent along the services route; then pulls of both routes settle.
TEST_F(DashboardAfterSaleTest, AStaleCopyOnTheOtherRouteSettles) {
  Equipement service = *storedItem(kService);
  service.nbreVente = 3;
  service.updateAt = Clock::now().addSeconds(5);
  backend.putRecord("equipements", record::toJson(service));
  for (int round = 0; round < 2; ++round) runTask(synchroniser->sync(Equipement::kClassName, 0));
  idle();
  EXPECT_EQ(storedItem(kService)->nbreVente, 3);
  bool onServices = false;
  for (const Json& e : backend.records("services")) {
    if (e.value("id", std::int64_t{0}) == kService) onServices = e.value("nbreVente", 0) == 3;
  }
  EXPECT_TRUE(onServices);
  const int reportsBefore = equipementReports;
  runTask(synchroniser->sync(Equipement::kClassName, 0));
  idle();
  EXPECT_EQ(equipementReports, reportsBefore);
}

// A sale made offline with a product and a free-sale line: back online, the
// full synchronisation delivers the line once, on the products route, leaves
// nothing pending, and the logout then asks nothing.
TEST_F(DashboardAfterSaleTest, AnOfflineFreeSaleLineReachesTheBackendOnce) {
  load();
  idle();
  probe->setConnected(false);
  backend.clearJournal();
  ASSERT_TRUE(runTask(vente->changeSelection(catalogueItem(kProduct), 1)));
  vente->currentVenteLibre.update([](Equipement& e) {
    e.name = "Retouche express";
    e.prix = 1500;
    e.qteSelectionne = 1;
  });
  vente->addServiceDirect();
  vente->equipementVendus();
  ASSERT_EQ(vente->venteLibreList.size(), 1u);
  const std::int64_t line = vente->venteLibreList[0]->id.value_or(0);
  vente->reglementField.setText(QString::number(vente->computeFacture(), 'f', 2));
  ASSERT_TRUE(runTask(vente->saveCurrentDevis0(false, false)));
  idle();
  ASSERT_TRUE(backend.journal().empty()) << "offline: nothing is sent";
  ASSERT_TRUE(db->collection<Equipement>().get(line)) << "the line is stored";

  probe->setConnected(true);
  backend.clearJournal();
  SyncProgress ignored = [](double) {};
  const FullSyncReport report = runTask(LoginServices().syncAllData(std::move(ignored)));
  idle();
  EXPECT_TRUE(report.ok());
  EXPECT_TRUE(report.pendingCollections.empty());
  const auto held = [&](const char* collection) {
    int n = 0;
    for (const Json& e : backend.records(collection)) n += e.value("id", std::int64_t{0}) == line;
    return n;
  };
  EXPECT_EQ(held("equipements"), 1);
  EXPECT_EQ(held("services"), 0);
  int carried = 0;
  for (const RecordedRequest& r : backend.journal()) {
    for (const Json& e : r.jsonBody()) carried += e.value("id", std::int64_t{0}) == line;
  }
  EXPECT_EQ(carried, 1) << "sent once";

  runTask(menu->disconnect());
  EXPECT_TRUE(askedLoss.empty());
}

// Changes that stream in while a load runs never keep the figures from
// showing: the load under way shows, then one more runs.
TEST_F(DashboardAfterSaleTest, LoadsAskedMeanwhileWaitForTheOneUnderWay) {
  runTask(dashboard->onReady());
  backend.clearJournal();
  int shown = 0;
  QObject::connect(&dashboard->refreshFlag, &ObservableBase::changed, &watcher, [&] { ++shown; });
  QCoro::Task<> first = dashboard->provideData(false, Reading::AfterPull);
  std::vector<QCoro::Task<>> more;
  for (int i = 0; i < 5; ++i) more.push_back(dashboard->provideData(false, Reading::StoreOnly));
  runTask(std::move(first));
  for (auto& t : more) runTask(std::move(t));
  EXPECT_EQ(shown, 2) << "the first load and one more";
  for (const RecordedRequest& r : backend.journal()) {
    EXPECT_EQ(r.body.trimmed(), "[]") << r.path << ": a load pushes nothing";
  }
  // The first load pulled each collection it reads once; the one after it, none.
  std::map<std::string, int> pulls;
  for (const RecordedRequest& r : backend.journal()) ++pulls[r.path];
  for (const auto& [path, n] : pulls) EXPECT_EQ(n, 1) << path;
}

}  // namespace
}  // namespace zelvora::test
