/*
 * Builds on the signed-in state of MenuFixture: set-up stores three accounts, ids 1 to 3, and then
 * creates the controller. Tests put tasks straight into the collection with storeTache, bypassing
 * the controller, and compare the ids and notifications read back. The time zone and clock are
 * members, so they hold from construction, before SetUp, until after TearDown.
 */
#pragma once

// The ground of the planning tests: the menu fixture's signed-in manager
// (id 1) with two collaborators, local time one hour ahead of UTC, a fixed
// clock, and a task controller over the real database.

#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "domain/models/notification_message.h"
#include "domain/models/tache.h"
#include "presentation/gestion_taches/controllers/tache_controller.h"
#include "presentation/main/menu_fixture.h"
#include "support/tz.h"

namespace zelvora::test {

class TacheFixture : public MenuFixture {
 protected:
  // Friday 15 May 2026, 09:00 local time.
  static DateTime now() { return DateTime::local(2026, 5, 15, 9, 0); }

  void SetUp() override {
    MenuFixture::SetUp();
    for (UserAccount u :
         {UserAccount{.id = kUserId, .structureId = kStructureId, .firstName = "Awa",
                      .lastName = "Ndiaye", .role = UserRole::MANAGER, .color = "#FF1E88E5"},
          UserAccount{.id = 2, .phone = "690000002", .structureId = kStructureId,
                      .firstName = "Binta", .lastName = "Sow", .role = UserRole::EMPLOYER,
                      .color = "#FF43A047"},
          UserAccount{.id = 3, .structureId = kStructureId, .firstName = "Chloé",
                      .lastName = "Mbarga", .role = UserRole::EMPLOYER}}) {
      // The three accounts go in before the controller is created below, so a load of users finds
      // them.
      db->collection<UserAccount>().put(u);
    }
    controller = std::make_shared<TacheController>(std::make_shared<TacheServices>());
  }

  void TearDown() override {
    // Let go of before the base class tears down what the controller was built over.
    controller.reset();
    MenuFixture::TearDown();
  }

  static std::shared_ptr<UserAccountEmbedded> person(std::int64_t id, const char* firstName,
                                                     const char* color = nullptr) {
    auto p = std::make_shared<UserAccountEmbedded>();
    p->id = id;
    p->structureId = kStructureId;
    p->firstName = firstName;
    p->lastName = "X";
    p->role = UserRole::EMPLOYER;
    if (color) p->color = color;
    return p;
  }

  // A task stored as if it came from another device.
  Tache storeTache(std::int64_t id, std::optional<DateTime> start, std::optional<DateTime> end,
                   std::optional<std::int64_t> assignee = std::nullopt,
                   std::int64_t creator = kUserId, std::string label = "Tache") {
    Tache t;
    t.id = id;
    t.structureId = kStructureId;
    t.label = std::move(label);
    t.startAt = start;
    t.endAt = end;
    t.createAccountId = creator;
    t.tacheStatus = TacheStatus::A_VENIR;
    if (assignee) {
      t.employeAccountId = *assignee;
      t.employeAccount = person(*assignee, "Assignee");
    }
    // Creation times follow the ids: task 7 gets 1,700,000,000,007 ms, so two tasks with different
    // ids differ in age.
    t.createAt = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000 + id);
    t.updateAt = t.createAt;
    db->collection<Tache>().put(t);
    return t;
  }

  std::vector<std::int64_t> displayedIds() const {
    std::vector<std::int64_t> ids;
    for (const Tache& t : controller->listTacheDisplay) ids.push_back(t.id.value_or(0));
    return ids;
  }

  // Runs idle() first, so that messages written by work still under way are counted too.
  std::vector<NotificationMessage> notifications() {
    idle();
    return db->collection<NotificationMessage>().getAll();
  }

  // Must stay above clock: members are initialised in declaration order, and now() reads local
  // time. With WAT-1, one hour ahead, 09:00 local is 08:00 UTC.
  ScopedTz tz{"WAT-1"};
  ScopedClock clock{now()};
  std::shared_ptr<TacheController> controller;
};

}  // namespace zelvora::test
