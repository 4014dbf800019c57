// Purchase orders: an order and its expense request are stored together or not
// at all, and a delivery moves the stock once per order, whatever repeats it.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/clock.h"
#include "domain/providers/commande_repository_impl.h"
#include "domain/providers/depense_repository_impl.h"
#include "domain/providers/equipement_repository_impl.h"
#include "sync_fixture.h"

namespace zelvora {
namespace {

using test::kStructureId;
using test::runTask;

class CommandeRepositoryTest : public test::SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    probe->setConnected(false);
    repo = sharedRepository<CommandeRepository, CommandeRepositoryImpl>();
    Equipement p;
    p.id = 7;
    p.structureId = kStructureId;
    p.name = "Ciment";
    p.qteInitial = 20;
    p.qteRestante = 3;
    p.prix = 4500.0;
    p.equipementType = EquipementType::PRODUIT;
    p.createAt = start;
    p.updateAt = start;
    store(p);
  }

  Commande order(std::int64_t id, std::int64_t qte) {
    Commande c;
    c.id = id;
    c.structureId = kStructureId;
    c.commandeStatus = CommandeStatus::LIVRE;
    EquipementEmbedded line;
    line.id = 7;
    line.name = "Ciment";
    line.qteInitial = qte;
    line.prix = 4500.0;
    c.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>(
        1, std::make_shared<EquipementEmbedded>(line));
    c.createAt = start;
    c.updateAt = start;
    return c;
  }

  // The delivery dialog's rows: the stored product plus what was ordered.
  std::vector<StockReceipt> received(std::int64_t qte) {
    Equipement p = stored<Equipement>(7);
    const std::int64_t initial = *p.qteInitial + qte;
    const std::int64_t left = *p.qteRestante + qte;
    return {StockReceipt{std::move(p), initial, left}};
  }

  std::shared_ptr<CommandeRepository> repo;
  const DateTime start = DateTime::utc(2024, 5, 1, 8, 0).toLocal();
};

TEST_F(CommandeRepositoryTest, OrderAndExpenseAreStoredTogetherOrNotAtAll) {
  Commande c = order(0, 5);
  c.id.reset();
  std::function<Depense(const Commande&)> make = [](const Commande& stamped) {
    Depense d;
    d.structureId = kStructureId;
    d.commandeId = stamped.id;
    d.label = "Commande N°" + std::to_string(*stamped.id);
    d.sommeDepense = 22500.0;
    return d;
  };
  const std::int64_t id = runTask(repo->insertCommandeDepense(c, make));
  ASSERT_GT(id, 0);
  const std::vector<Depense> expenses = db->collection<Depense>().getAll();
  ASSERT_EQ(expenses.size(), 1u);
  EXPECT_EQ(expenses[0].commandeId, id);
  EXPECT_EQ(expenses[0].label, "Commande N°" + std::to_string(id));
  EXPECT_EQ(expenses[0].apiObjetId, test::kAccount);
  EXPECT_TRUE(expenses[0].createAt);
  EXPECT_EQ(stored<Commande>(id).apiObjetId, test::kAccount);
  EXPECT_EQ(pending("Commande").size(), 1u);
  EXPECT_EQ(pending("Depense").size(), 1u);

  // An expense that cannot be made leaves no order behind.
  Commande second = order(0, 2);
  second.id.reset();
  std::function<Depense(const Commande&)> failing = [](const Commande&) -> Depense {
    throw std::runtime_error("no expense");
  };
  EXPECT_THROW(runTask(repo->insertCommandeDepense(second, failing)), std::runtime_error);
  EXPECT_EQ(db->collection<Commande>().getAll().size(), 1u);
  EXPECT_EQ(db->collection<Depense>().getAll().size(), 1u);
}

TEST_F(CommandeRepositoryTest, ADeliveryMovesTheStockOncePerOrder) {
  store(order(50, 5));
  Commande card = order(50, 5);  // the copy the page shows
  std::vector<StockReceipt> rows = received(5);
  ASSERT_TRUE(runTask(repo->livrerCommande(card, rows)));
  EXPECT_EQ(stored<Equipement>(7).qteInitial, 25);
  EXPECT_EQ(stored<Equipement>(7).qteRestante, 8);
  EXPECT_EQ(stored<Equipement>(7).name, "Ciment");
  EXPECT_TRUE(commandeLivree(stored<Commande>(50)));
  EXPECT_EQ((*stored<Commande>(50).equipements)[0]->qteSelectionne, 5);
  EXPECT_EQ((*stored<Commande>(50).equipements)[0]->qteInitial, 5) << "the ordered quantity stays";
  EXPECT_TRUE(commandeLivree(card));

  // A second tap, a retry from a stale copy: nothing is added again.
  const struct {
    const char* what;
    Commande copy;
  } repeats[] = {{"same copy", card}, {"stale copy", order(50, 5)}};
  for (const auto& r : repeats) {
    SCOPED_TRACE(r.what);
    Commande again = r.copy;
    std::vector<StockReceipt> more = received(5);
    EXPECT_FALSE(runTask(repo->livrerCommande(again, more)));
    EXPECT_EQ(stored<Equipement>(7).qteInitial, 25);
    EXPECT_EQ(stored<Equipement>(7).qteRestante, 8);
  }

  // A status change from a copy read before the delivery keeps the record of it.
  Commande stale = order(50, 5);
  stale.commandeStatus = CommandeStatus::EN_COURS;
  runTask(repo->updateCommande(stale));
  EXPECT_EQ(stored<Commande>(50).commandeStatus, CommandeStatus::EN_COURS);
  EXPECT_TRUE(commandeLivree(stored<Commande>(50)));
}

TEST_F(CommandeRepositoryTest, AnOrderReceivedOnAnotherDeviceIsNotReceivedAgain) {
  // This device holds the order as it was before; the backend has it received.
  store(order(60, 4));
  Commande elsewhere = order(60, 4);
  elsewhere.equipements = linesLivrees(elsewhere);
  elsewhere.updateAt = start.addSeconds(3600);
  elsewhere.apiObjetId = test::kAccount;
  backend.putRecord("commandes", record::toJson(elsewhere));

  probe->setConnected(true);
  const std::vector<Commande> listed = runTask(repo->findAllCommandesByStatus(CommandeStatus::LIVRE));
  waitIdle();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(commandeLivree(listed[0]));

  Commande card = order(60, 4);  // the page's copy from before the pull
  std::vector<StockReceipt> rows = received(4);
  EXPECT_FALSE(runTask(repo->livrerCommande(card, rows)));
  EXPECT_EQ(stored<Equipement>(7).qteRestante, 3);
  waitIdle();
}

}  // namespace
}  // namespace zelvora
