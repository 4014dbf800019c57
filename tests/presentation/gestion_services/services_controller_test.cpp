#include <gtest/gtest.h>

#include "core/clock.h"
#include "presentation/gestion_services/services_fixture.h"
#include "support/pull_count.h"
#include "support/run_task.h"

namespace zelvora {
namespace {

class ServicesControllerTest : public test::ServicesFixture {};

// Whatever the record held, a save stores a service of the current structure
// without margin or alert level, with the billing mode it was given (or none).
TEST_F(ServicesControllerTest, SaveStoresAServiceOfEachBillingMode) {
  // What this device stores, before any pull reads the backend's copy back.
  probe->setConnected(false);
  const std::optional<ServiceRangeType> modes[] = {
      std::nullopt,
      ServiceRangeType::MAIN_OEUVRE_GLOBALE,
      ServiceRangeType::MAIN_OEUVRE_PAR_HEURE,
      ServiceRangeType::MAIN_OEUVRE_PAR_JOUR,
      ServiceRangeType::MAIN_OEUVRE_PAR_SEMAINE,
      ServiceRangeType::MAIN_OEUVRE_PAR_MOIS};
  for (const auto& mode : modes) {
    Equipement typed;
    typed.name = "Couture";
    typed.prix = 2500.0;
    typed.serviceRangeType = mode;
    // What the form hands over may carry anything else.
    typed.equipementType = EquipementType::PRODUIT;
    typed.margeProduit = 15.0;
    typed.qteAlertStock = 4;
    typed.structureId = 99;
    test::runTask(controller->addNewEquipement(typed, false));
    ASSERT_EQ(controller->listServices.size(), 1u);
    const Equipement& shown = controller->listServices[0];
    const auto saved = stored(shown.id.value_or(0));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->equipementType, EquipementType::SERVICE);
    EXPECT_EQ(saved->structureId, kStructureId);
    EXPECT_EQ(saved->margeProduit, 0.0);
    EXPECT_EQ(saved->qteAlertStock, 0);
    EXPECT_EQ(saved->serviceRangeType, mode);
    EXPECT_EQ(saved->prix, 2500.0);
    EXPECT_EQ(saved->apiObjetId, std::string(kAccount));
    test::runTask(controller->deletedEquipement(shown));
    EXPECT_TRUE(controller->listServices.empty());
  }
}

TEST_F(ServicesControllerTest, EditKeepsIdAndCreationDate) {
  Equipement original = storeService(7, "Retouche", "ourlet", 800.0);
  original.margeProduit = 10.0;
  original.qteAlertStock = 3;
  db->collection<Equipement>().put(original);
  const DateTime later = at(1'800'000'000'000);
  ScopedClock clock(later);
  test::runTask(controller->getAllEquipement());

  Equipement edited = controller->listServices[0];
  edited.name = "Retouche express";
  test::runTask(controller->addNewEquipement(edited, false));

  const auto saved = stored(7);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->name, "Retouche express");
  EXPECT_EQ(saved->createAt, original.createAt);
  EXPECT_EQ(saved->updateAt, later);
  EXPECT_EQ(saved->margeProduit, 0.0);
  EXPECT_EQ(saved->qteAlertStock, 0);
  EXPECT_EQ(db->collection<Equipement>().getAll().size(), 1u);
}

TEST_F(ServicesControllerTest, ListHoldsOnlyTheStructuresLiveServices) {
  storeService(1, "Couture");
  storeService(2, "Tissu", std::nullopt, 100.0, EquipementType::PRODUIT);
  Equipement gone = storeService(3, "Broderie");
  gone.deleteAt = at(1'700'000'100'000);
  db->collection<Equipement>().put(gone);
  Equipement other = storeService(4, "Repassage");
  other.structureId = 11;
  db->collection<Equipement>().put(other);
  test::runTask(controller->getAllEquipement());
  EXPECT_EQ(displayedIds(), (std::vector<std::int64_t>{1}));
}

TEST_F(ServicesControllerTest, SearchLooksInNameAndDescription) {
  storeService(1, "Couture robe", "Modèle sur mesure");
  storeService(2, "Retouche", std::nullopt);
  storeService(3, "Broderie", "Motifs et ROBE de soirée");
  test::runTask(controller->getAllEquipement());
  const struct {
    const char* text;
    std::vector<std::int64_t> ids;
  } cases[] = {
      {"robe", {3, 1}},       // name of one, description of the other, any case
      {"MESURE", {1}},        // description only
      {"touch", {2}},         // no description: the name alone
      {"soirÉe", {3}},        // accented letters, any case
      {"absent", {}},
      {"", {3, 2, 1}},
  };
  for (const auto& c : cases) {
    controller->searchEquipement(QString::fromUtf8(c.text));
    EXPECT_EQ(displayedIds(), c.ids) << c.text;
  }
}

TEST_F(ServicesControllerTest, ReloadAfterSaveOrDeleteShowsEveryService) {
  storeService(1, "Couture");
  storeService(2, "Retouche");
  test::runTask(controller->getAllEquipement());
  controller->searchEquipement("couture");
  ASSERT_EQ(displayedIds(), (std::vector<std::int64_t>{1}));

  Equipement added;
  added.name = "Broderie";
  added.prix = 300.0;
  test::runTask(controller->addNewEquipement(added, false));
  EXPECT_EQ(displayedIds().size(), 3u);

  controller->searchEquipement("couture");
  test::runTask(controller->deletedEquipement(controller->listServices[0]));
  EXPECT_EQ(displayedIds().size(), 2u);
}

// The card goes before the deletion's store and reload end.
TEST_F(ServicesControllerTest, DeletionMarksTheShownServiceAtOnce) {
  storeService(1, "Couture");
  storeService(2, "Retouche");
  test::runTask(controller->getAllEquipement());
  const bool before = controller->refreshFlag.value();
  auto task = controller->deletedEquipement(controller->listServicesDisplay[1]);
  ASSERT_EQ(controller->listServicesDisplay.size(), 2u);
  EXPECT_TRUE(controller->listServicesDisplay[1].deleteAt.has_value());
  EXPECT_FALSE(controller->listServicesDisplay[0].deleteAt.has_value());
  test::runTask(std::move(task));
  EXPECT_EQ(displayedIds(), (std::vector<std::int64_t>{2}));
  EXPECT_NE(controller->refreshFlag.value(), before);
  EXPECT_TRUE(stored(1)->deleteAt.has_value());
}

// A deletion reads nothing again: the list follows the store's report, as it
// does for a service another device stored (a pull).
TEST_F(ServicesControllerTest, DeletionFollowsTheStoreWithoutAPull) {
  storeService(1, "Couture");
  test::runTask(controller->getAllEquipement());
  idle();
  backend.clearJournal();
  test::runTask(controller->deletedEquipement(controller->listServices[0]));
  idle();
  EXPECT_TRUE(displayedIds().empty());
  EXPECT_EQ(test::pullsOf(backend, "services"), 0);
  storeService(2, "Retouche");
  idle();
  EXPECT_EQ(displayedIds(), (std::vector<std::int64_t>{2}));
}

// After a save both forms start from an empty service, and from then on the
// service opened for editing also fills the desktop panel.
TEST_F(ServicesControllerTest, SaveResetsBothFormsAndLinksThem) {
  const Equipement first = storeService(1, "Couture");
  controller->setServiceEdit(first);
  EXPECT_EQ(controller->serviceEdit.value().id, 1);
  EXPECT_FALSE(controller->serviceSideForm.value().id);

  Equipement typed;
  typed.name = "Retouche";
  typed.prix = 100.0;
  controller->serviceSideForm.set(typed);
  test::runTask(controller->addNewEquipement(typed, false));
  EXPECT_FALSE(controller->serviceEdit.value().name);
  EXPECT_FALSE(controller->serviceSideForm.value().name);

  controller->setServiceEdit(first);
  EXPECT_EQ(controller->serviceSideForm.value().id, 1);
}

// The backend being unreachable fails neither the save nor the load; once it
// is back, the service reaches the services path.
TEST_F(ServicesControllerTest, SaveWorksOfflineAndPushesToTheServicesPath) {
  probe->setConnected(false);
  Equipement typed;
  typed.name = "Couture";
  typed.prix = 100.0;
  test::runTask(controller->addNewEquipement(typed, false));
  ASSERT_EQ(controller->listServices.size(), 1u);
  EXPECT_TRUE(backend.records("services").empty());

  probe->setConnected(true);
  Equipement edited = controller->listServices[0];
  edited.name = "Couture fine";
  test::runTask(controller->addNewEquipement(edited, false));
  idle();
  const auto pushed = backend.records("services");
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0]["name"], "Couture fine");
  EXPECT_EQ(pushed[0]["equipementType"], "SERVICE");
}

}  // namespace
}  // namespace zelvora
