// Selling prices of products, services and invoice line copies, and the
// accounting dashboard's queries through the services.
#include "infrastructure/dal/services/equipement_services.h"

#include <gtest/gtest.h>

#include "domain/providers/sync_fixture.h"
#include "domain/prices/price_rules.h"
#include "infrastructure/dal/services/comptabilite_services.h"

namespace zelvora {
namespace {

using test::kStructureId;
using test::runTask;

class EquipementServicesTest : public test::SyncFixture {};

// The price before tax is the cost plus a margin in percent, the item's own if set, else the
// structure's. Tax is then added unless the type is SERVICE, and the line multiplies by the
// quantity. First row: 1000 × 1.25 = 1250, × 1.20 = 1500, × 3 = 4500.
TEST_F(EquipementServicesTest, PricesAsATable) {
  struct Case {
    const char* what;
    std::optional<double> prix, itemMargin, structureMargin, tva;
    std::optional<std::int64_t> quantity;
    std::optional<EquipementType> type;
    double before, withTax, line;
  };
  using T = EquipementType;
  // Unset and zero differ for the margin: an item margin of 0 beats the structure's 20 and leaves
  // 1000, while an unset one gives way to it. A missing price or quantity counts as 0, so the last
  // row has a unit price of 110 and a line of 0.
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
    // The price functions receive only the item and take margin and tax from the session's
    // structure. Both are assigned for every row, unset ones included, or a row would inherit the
    // values of the one before.
    session->currentStructure->margeProduit = c.structureMargin;
    session->currentStructure->tva = c.tva;
    Equipement item;
    item.prix = c.prix;
    item.margeProduit = c.itemMargin;
    item.qteSelectionne = c.quantity;
    item.equipementType = c.type;
    // An invoice line holds its own copy of these fields and goes through separate functions,
    // which must give the same three amounts as the product.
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
  // With no connection reported, the queries have to answer from the records stored by this test.
  probe->setConnected(false);
  const DateTime start = DateTime::utc(2024, 5, 1, 0, 0).toLocal();
  const DateTime end = start.addSeconds(86'400);
  auto invoice = [&](std::int64_t id, FactureStatus status, std::int64_t seller) {
    Facture f;
    f.id = id;
    f.structureId = kStructureId;
    f.vendeurId = seller;
    f.factureStatus = status;
    // The id serves as an offset in seconds, so each invoice falls inside the day at a time of its
    // own.
    f.createAt = start.addSeconds(id);
    f.updateAt = start.addSeconds(id);
    store(f);
  };
  invoice(1, FactureStatus::PAYE, 7);
  invoice(2, FactureStatus::AVANCES, 7);
  invoice(3, FactureStatus::NON_PAYE, 8);
  ComptabiliteServices services;
  // A task can only be moved, so it is taken by value and handed on to be run to its end.
  auto count = [](QCoro::Task<std::vector<Facture>> t) { return runTask(std::move(t)).size(); };
  EXPECT_EQ(count(services.getAllFacture(start, end)), 3u);
  EXPECT_EQ(count(services.getAllFactureByUserId(start, end, 7)), 2u);
  EXPECT_EQ(count(services.getAllFactureAvance(start, end)), 1u);
  // Seller 8 has one invoice, but it is unpaid and not partly paid, so the status must narrow the
  // result along with the seller.
  EXPECT_EQ(count(services.getAllFactureAvanceByUserId(start, end, 8)), 0u);
  // Not fully paid covers both NON_PAYE and AVANCES, here invoices 2 and 3.
  EXPECT_EQ(count(services.getAllFacturePasToutPaye(start, end)), 2u);
  EXPECT_EQ(count(services.getAllFacturePasToutPayeByUserId(start, end, 8)), 1u);
}

// The figures read from the stored fields are the sums the dashboard makes
// over the records of its list queries: period ends included, other
// structures, deleted records and other collaborators left out.
TEST_F(EquipementServicesTest, DashboardFiguresAreTheListsSums) {
  probe->setConnected(false);
  const DateTime start = DateTime::utc(2024, 5, 1, 0, 0).toLocal();
  const DateTime end = start.addSeconds(86'400);
  // Shared by the two helpers below, so the ids run on from the invoices to the expenses.
  std::int64_t next = 1;
  auto invoice = [&](std::optional<double> total, std::optional<double> rest,
                     std::optional<FactureStatus> status, DateTime at, std::int64_t seller,
                     std::int64_t structure = kStructureId, bool deleted = false) {
    Facture f;
    f.id = next++;
    f.structureId = structure;
    f.vendeurId = seller;
    f.montantTotal = total;
    f.resteApayer = rest;
    // Labour is a tenth of the total and stays unset when the total is, while the margin of 2.5 is
    // set on every invoice, even the one with no amounts.
    f.montantMainOeuvre = total ? std::optional(*total / 10) : std::nullopt;
    f.montantMargeMateriel = 2.5;
    f.factureStatus = status;
    f.createAt = at;
    // Keeps updateAt apart from createAt, so a period taken on the wrong date shows. Invoice 1,
    // created at the start, was updated a second before it; invoice 7, created just after the end,
    // was updated inside the period.
    f.updateAt = at.addSeconds(-f.id.value_or(0));
    if (deleted) f.deleteAt = at;
    store(f);
  };
  // Amounts received are total minus rest: 600, 500, 200 and 199.996 for the first four, so
  // 1499.996 for everyone and 1299.996 for seller 7, whose invoices leave out the third.
  invoice(1000, 400, FactureStatus::NON_PAYE, start, 7);
  invoice(500, 0, FactureStatus::PAYE, end, 7);
  invoice(300, 100, FactureStatus::AVANCES, start.addSeconds(60), 8);
  // A rest of 0.004 rounds to zero cents: the dashboard does not count this invoice as unpaid, yet
  // the cash desk adds the rest as it is.
  invoice(200, 0.004, FactureStatus::AVANCES, start.addSeconds(70), 7);
  invoice(std::nullopt, std::nullopt, std::nullopt, start.addSeconds(80), 7);
  // The next four must stay out: a second too early, a second too late, another structure, and
  // deleted. Total equals rest in each, so one let in would leave the amount received alone and
  // show in the unpaid, labour and margin figures.
  invoice(900, 900, FactureStatus::NON_PAYE, start.addSeconds(-1), 7);
  invoice(900, 900, FactureStatus::NON_PAYE, end.addSeconds(1), 7);
  invoice(800, 800, FactureStatus::NON_PAYE, start.addSeconds(90), 7, kStructureId + 1);
  invoice(700, 700, FactureStatus::NON_PAYE, start.addSeconds(95), 7, kStructureId, true);
  auto expense = [&](double amount, DemandeDepenseState state, std::optional<DepenseType> type,
                     DateTime at, std::int64_t account, bool deleted = false) {
    Depense d;
    d.id = next++;
    d.structureId = kStructureId;
    d.sommeDepense = amount;
    d.depenseState = state;
    d.depenseType = type;
    d.neededByAccountId = account;
    d.createAt = at;
    d.updateAt = at;
    if (deleted) d.deleteAt = at;
    store(d);
  };
  // Validated expenses come to 140 for everyone and 100 for account 7. The other four are pending,
  // rejected, deleted or past the end.
  expense(100, DemandeDepenseState::VALIDE, DepenseType::LOYER, start, 7);
  expense(40, DemandeDepenseState::VALIDE, std::nullopt, end, 8);
  expense(60, DemandeDepenseState::EN_ATTENTTE, DepenseType::LOYER, start.addSeconds(5), 7);
  expense(70, DemandeDepenseState::REGETE, DepenseType::SALAIRE, start.addSeconds(6), 7);
  expense(80, DemandeDepenseState::VALIDE, DepenseType::SALAIRE, start.addSeconds(7), 7, true);
  expense(90, DemandeDepenseState::VALIDE, DepenseType::SALAIRE, end.addSeconds(7), 7);

  ComptabiliteServices services;
  for (std::optional<std::int64_t> user : {std::optional<std::int64_t>(), std::optional<std::int64_t>(7)}) {
    SCOPED_TRACE(user ? "one collaborator" : "every collaborator");
    const auto toutes = runTask(user ? services.getAllFactureByUserId(start, end, *user)
                                     : services.getAllFacture(start, end));
    const auto nonPayees = runTask(user ? services.getAllFacturePasToutPayeByUserId(start, end, *user)
                                        : services.getAllFacturePasToutPaye(start, end));
    const auto valides = runTask(
        user ? services.getAllDepenseByStateByAccount(DemandeDepenseState::VALIDE, start, end, *user)
             : services.getAllDepenseByState(DemandeDepenseState::VALIDE, start, end));
    const auto enAttente = runTask(
        user ? services.getAllDepenseByStateByAccount(DemandeDepenseState::EN_ATTENTTE, start, end,
                                                      *user)
             : services.getAllDepenseByState(DemandeDepenseState::EN_ATTENTTE, start, end));
    // The expected figures are summed here from the lists, so they check that the direct reading
    // of fields selects the same records as the list queries.
    DashboardFigures want;
    for (const Facture& f : toutes) {
      want.recu += f.montantTotal.value_or(0) - f.resteApayer.value_or(0);
      want.mainOeuvre += f.montantMainOeuvre.value_or(0);
      want.marge += f.montantMargeMateriel.value_or(0);
    }
    for (const Facture& f : nonPayees) {
      const double rest = f.resteApayer.value_or(0);
      // The rest is compared in cents but added unrounded. Seller 7 thus has 400 unpaid, without
      // the 0.004.
      if (f.factureStatus != FactureStatus::PAYE && price::toCents(rest) > 0) want.impayees += rest;
    }
    for (const Depense& d : valides) {
      // An expense with no type goes under OTHER, as the one of 40 does.
      want.depensesParType[enumIndex(d.depenseType.value_or(DepenseType::OTHER))] +=
          d.sommeDepense.value_or(0);
      want.depenses += d.sommeDepense.value_or(0);
    }
    // Pending expenses are reported as a number of records, not as an amount.
    want.depensesEnAttente = enAttente.size();

    const DashboardFigures got = runTask(services.getFigures(start, end, user));
    EXPECT_DOUBLE_EQ(got.recu, want.recu);
    EXPECT_DOUBLE_EQ(got.mainOeuvre, want.mainOeuvre);
    EXPECT_DOUBLE_EQ(got.marge, want.marge);
    EXPECT_DOUBLE_EQ(got.impayees, want.impayees);
    EXPECT_EQ(got.depensesParType, want.depensesParType);
    EXPECT_DOUBLE_EQ(got.depenses, want.depenses);
    EXPECT_EQ(got.depensesEnAttente, want.depensesEnAttente);
    // Two empty results would also be equal; these make sure that something was summed.
    EXPECT_GT(got.recu, 0);
    EXPECT_GT(got.impayees, 0);

    // The cash desk's figures of the seller: every rest of an open invoice.
    if (user) {
      CashDeskFigures desk;
      for (const Facture& f : toutes) {
        desk.recette += f.montantTotal.value_or(0) - f.resteApayer.value_or(0);
        // Unlike the dashboard's figure, this has no threshold in cents, so seller 7 comes to
        // 400.004. The invoice without a status adds nothing.
        if (f.factureStatus == FactureStatus::NON_PAYE || f.factureStatus == FactureStatus::AVANCES) {
          desk.impayees += f.resteApayer.value_or(0);
        }
      }
      const CashDeskFigures gotDesk = services.getCashDeskFigures(start, end, *user);
      EXPECT_DOUBLE_EQ(gotDesk.recette, desk.recette);
      EXPECT_DOUBLE_EQ(gotDesk.impayees, desk.impayees);
      EXPECT_GT(gotDesk.impayees, 0);
    }
  }
}

}  // namespace
}  // namespace zelvora
