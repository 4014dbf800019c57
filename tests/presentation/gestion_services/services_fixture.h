/*
 * Builds a new controller for each test, after the base set-up, and releases it before the base
 * tear-down. storeService writes straight to the database, bypassing the controller, so
 * displayedIds shows such a record only once the controller has loaded the list or followed the
 * store. stored reads the database itself, which lets a test compare what was saved with what is
 * displayed.
 */
#pragma once

// The ground of the services tests: the menu fixture's signed-in manager and
// structure, a services controller over the real database, and services
// stored as if they came from another device.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/equipement.h"
#include "presentation/gestion_services/controllers/services_controller.h"
#include "presentation/main/menu_fixture.h"

namespace zelvora::test {

class ServicesFixture : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    controller = std::make_shared<ServicesController>(std::make_shared<EquipementServices>());
  }

  void TearDown() override {
    controller.reset();
    MenuFixture::TearDown();
  }

  static DateTime at(std::int64_t millis) { return DateTime::fromMillisecondsSinceEpoch(millis); }

  Equipement storeService(std::int64_t id, std::string name,
                          std::optional<std::string> description = std::nullopt,
                          std::optional<double> prix = 1000.0,
                          EquipementType type = EquipementType::SERVICE) {
    Equipement e;
    e.id = id;
    e.structureId = kStructureId;
    e.name = std::move(name);
    e.description = std::move(description);
    e.prix = prix;
    e.equipementType = type;
    // The id is added as milliseconds, so service 3 is dated 1'700'000'000'003, one after service
    // 2: dates are predictable, and distinct ids never share one.
    e.createAt = at(1'700'000'000'000 + id);
    e.updateAt = e.createAt;
    db->collection<Equipement>().put(e);
    return e;
  }

  std::optional<Equipement> stored(std::int64_t id) { return db->collection<Equipement>().get(id); }

  std::vector<std::int64_t> displayedIds() const {
    std::vector<std::int64_t> ids;
    for (const Equipement& e : controller->listServicesDisplay) ids.push_back(e.id.value_or(0));
    return ids;
  }

  std::shared_ptr<ServicesController> controller;
};

}  // namespace zelvora::test
