/*
 * Seeds the database with three user accounts and builds a controller before a test runs, then
 * offers helpers on both sides of that controller. storeNote writes straight into the notes
 * collection without going through the controller, while displayedIds and notifications read back
 * what the controller shows and what was stored for the receivers. Tests therefore store their
 * notes first and let the controller load them before they look at the lists.
 */
#pragma once

// The ground of the notes tests: the menu fixture's signed-in manager (id 1)
// with two collaborators, and a notes controller over the real database.

#include <memory>
#include <vector>

#include "domain/models/notes.h"
#include "domain/models/notification_message.h"
#include "presentation/gestion_notes/controllers/notes_controller.h"
#include "presentation/main/controllers/menu_controller.h"
#include "presentation/main/menu_fixture.h"

namespace zelvora::test {

class NotesFixture : public MenuFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first because the lines below already use the database.
    MenuFixture::SetUp();
    for (UserAccount u : {UserAccount{.id = kUserId, .structureId = kStructureId,
                                      .firstName = "Awa", .lastName = "Ndiaye", .role = UserRole::MANAGER},
                          UserAccount{.id = 2, .phone = "690000002",
                                             .structureId = kStructureId,
                                             .firstName = "Binta", .lastName = "Sow", .role = UserRole::EMPLOYER},
                                 UserAccount{.id = 3, .structureId = kStructureId,
                                             .firstName = "Chloé", .lastName = "Mbarga", .role = UserRole::EMPLOYER}}) {
      db->collection<UserAccount>().put(u);
    }
    controller = std::make_shared<NotesController>(std::make_shared<NotesServices>(),
                                                   std::make_shared<UserAccountServices>());
  }

  void TearDown() override {
    // Dropped before the base fixture takes down what it set up, the reverse of the order in
    // SetUp.
    controller.reset();
    MenuFixture::TearDown();
  }

  static UserAccountEmbedded embedded(std::int64_t id, const char* firstName) {
    return UserAccountEmbedded{
        .id = id, .structureId = kStructureId, .firstName = firstName, .role = UserRole::EMPLOYER};
  }

  // A note stored as if it came from another device.
  Notes storeNote(std::int64_t id, std::int64_t author, std::vector<std::int64_t> sharedWith,
                  std::string text) {
    Notes n;
    n.id = id;
    n.structureId = kStructureId;
    n.note = std::move(text);
    n.userAccountId = author;
    n.userAccount = std::make_shared<UserAccountEmbedded>(embedded(author, "Auteur"));
    // The ids and the embedded accounts are two parallel lists in the same order. Each embedded
    // account is named "X", which lets a test tell this stored copy from the real user record.
    n.userAccountIdsList = std::make_shared<std::vector<std::int64_t>>(sharedWith);
    n.userAccountList = std::make_shared<std::vector<std::shared_ptr<UserAccountEmbedded>>>();
    for (std::int64_t shared : sharedWith) {
      n.userAccountList->push_back(std::make_shared<UserAccountEmbedded>(embedded(shared, "X")));
    }
    // The id is added as milliseconds, so note 102 is one millisecond newer than note 101 and
    // notes with different ids do not tie.
    n.createAt = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000 + id);
    n.updateAt = n.createAt;
    db->collection<Notes>().put(n);
    return n;
  }

  // Keeps the order of the displayed list; tests that do not care about order sort the result
  // themselves.
  std::vector<std::int64_t> displayedIds() const {
    std::vector<std::int64_t> ids;
    for (const auto& n : controller->notesDisplayed) ids.push_back(n->id.value_or(0));
    return ids;
  }

  std::vector<NotificationMessage> notifications() {
    // Lets pending work finish first, so that notifications still being written are counted.
    idle();
    return db->collection<NotificationMessage>().getAll();
  }

  std::shared_ptr<NotesController> controller;
};

}  // namespace zelvora::test
