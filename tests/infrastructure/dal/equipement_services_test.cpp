// Selling prices of products, services and invoice line copies, and the
// accounting dashboard's queries through the services.
#include "infrastructure/dal/services/equipement_services.h"

#include <gtest/gtest.h>

#include "domain/providers/sync_fixture.h"
#include "infrastructure/dal/services/comptabilite_services.h"

namespace zelvora {
namespace {

using test::kStructureId;
using test::runTask;

class EquipementServicesTest : public test::SyncFixture {};

TEST_F(EquipementServicesTest, PricesAsATable) {
  struct Case {
    const char* what;
    std::optional<double> prix, itemMargin, structureMargin, tva;
    std::optional<std::int64_t> quantity;
    std::optional<EquipementType> type;
    double before, withTax, line;
  };
  using T = EquipementType;
  const Case cases[] = {
      {"product, structure margin", 1000, {}, 25, 20, 3, T::PRODUIT, 1250, 1500, 4500},
      {"service is not taxed", 1000, {}, 25, 20, 3, T::SERVICE, 1250, 1250, 3750},
      {"one-off service is taxed", 1000, {}, 25, 20, 3, T::SERVICE_DIRECT, 1250, 1500, 4500},
      {"no type is taxed", 1000, {}, 25, 20, 1, {}, 1250, 1500, 1500},
      {"item margin 0 is set", 1000, 0, 20, 20, 2, T::PRODUIT, 1000, 1200, 2400},
      {"item margin wins", 200, 50, 20, 0, 2, T::PRODUIT, 300, 300, 600},
      {"no price", {}, 30, 20, 20, 5, T::PRODUIT, 0, 0, 0},
      {"no margin anywhere, no tax", 80, {}, {}, {}, 2, T::PRODUIT, 80, 80, 160},
      {"no quantity", 100, {}, {}, 10, {}, T::PRODUIT, 100, 110, 0},
  };
  for (const Case& c : cases) {
    session->currentStructure->margeProduit = c.structureMargin;
    session->currentStructure->tva = c.tva;
    Equipement item;
    item.prix = c.prix;
    item.margeProduit = c.itemMargin;
    item.qteSelectionne = c.quantity;
    item.equipementType = c.type;
    EquipementEmbedded line;
    line.prix = c.prix;
    line.margeProduit = c.itemMargin;
    line.qteSelectionne = c.quantity;
    line.equipementType = c.type;
    EXPECT_DOUBLE_EQ(EquipementServices::getProduitPrise(item), c.before) << c.what;
    EXPECT_DOUBLE_EQ(EquipementServices::getProduitPriseWithTva(item), c.withTax) << c.what;
    EXPECT_DOUBLE_EQ(EquipementServices::getSelectedProduitPriseWithTva(item), c.line) << c.what;
    EXPECT_DOUBLE_EQ(EquipementServices::getProduitPriseEmb(line), c.before) << c.what;
    EXPECT_DOUBLE_EQ(EquipementServices::getProduitPriseWithTvaEmb(line), c.withTax) << c.what;
    EXPECT_DOUBLE_EQ(EquipementServices::getSelectedProduitPriseWithTvaEmb(line), c.line) << c.what;
  }
}

TEST_F(EquipementServicesTest, DashboardQueriesOfOneCollaboratorOrAll) {
  probe->setConnected(false);
  const DateTime start = DateTime::utc(2024, 5, 1, 0, 0).toLocal();
  const DateTime end = start.addSeconds(86'400);
  auto invoice = [&](std::int64_t id, FactureStatus status, std::int64_t seller) {
    Facture f;
    f.id = id;
    f.structureId = kStructureId;
    f.vendeurId = seller;
    f.factureStatus = status;
    f.createAt = start.addSeconds(id);
    f.updateAt = start.addSeconds(id);
    store(f);
  };
  invoice(1, FactureStatus::PAYE, 7);
  invoice(2, FactureStatus::AVANCES, 7);
  invoice(3, FactureStatus::NON_PAYE, 8);
  ComptabiliteServices services;
  auto count = [](QCoro::Task<std::vector<Facture>> t) { return runTask(std::move(t)).size(); };
  EXPECT_EQ(count(services.getAllFacture(start, end)), 3u);
  EXPECT_EQ(count(services.getAllFactureByUserId(start, end, 7)), 2u);
  EXPECT_EQ(count(services.getAllFactureAvance(start, end)), 1u);
  EXPECT_EQ(count(services.getAllFactureAvanceByUserId(start, end, 8)), 0u);
  EXPECT_EQ(count(services.getAllFacturePasToutPaye(start, end)), 2u);
  EXPECT_EQ(count(services.getAllFacturePasToutPayeByUserId(start, end, 8)), 1u);
}

}  // namespace
}  // namespace zelvora
