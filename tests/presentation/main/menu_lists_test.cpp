// The shell's users and clients (the point of sale's client picker, the user
// pickers) follow the store: clients saved or deleted elsewhere, a structure
// switch, a logout and the next sign-in.
#include <gtest/gtest.h>

#include "infrastructure/dal/services/client_services.h"
#include "infrastructure/dal/store_changes.h"
#include "infrastructure/session/session_records.h"
#include "presentation/main/menu_fixture.h"
#include "support/run_task.h"

namespace zelvora {
namespace {

class MenuListsTest : public test::MenuFixture {
 protected:
  static constexpr std::int64_t kOtherStructure = 11;

  Client seedClient(const char* name, std::int64_t structure) {
    Client c{.structureId = structure, .nomComplet = std::string(name)};
    ClientServices services;
    test::runTask(services.insertClient(c));
    return c;
  }
  std::vector<std::string> clientNames() const {
    std::vector<std::string> names;
    for (const Client& c : menu->clients) names.push_back(c.nomComplet.value_or(""));
    std::sort(names.begin(), names.end());
    return names;
  }
  void flush() {
    if (auto changes = StoreChanges::shared()) changes->flush();
  }
  bool waitFor(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + test::kEventCeiling;
    while (!done() && std::chrono::steady_clock::now() < limit) {
      test::spinEventLoop(std::chrono::milliseconds(10));
    }
    return done();
  }
};

TEST_F(MenuListsTest, ClientsFollowTheStoreAndTheSession) {
  Client awa = seedClient("Awa", kStructureId);
  seedClient("Koffi", kOtherStructure);
  test::runTask(menu->getAllClient());
  ASSERT_EQ(clientNames(), std::vector<std::string>{"Awa"});

  // Saved and deleted on another page: the list follows, other structures stay out.
  seedClient("Bintou", kStructureId);
  seedClient("Yao", kOtherStructure);
  flush();
  EXPECT_EQ(clientNames(), (std::vector<std::string>{"Awa", "Bintou"}));
  ClientServices services;
  test::runTask(services.deleteClient(awa));
  flush();
  EXPECT_EQ(clientNames(), std::vector<std::string>{"Bintou"});

  // A switch to another structure: its clients only.
  test::runTask(updateStructureInfo(Structure{.id = kOtherStructure, .name = "Boutique"}));
  flush();
  ASSERT_TRUE(waitFor([&] { return clientNames() == std::vector<std::string>{"Koffi", "Yao"}; }))
      << clientNames().size();

  // Logout: nothing of the session stays; the next sign-in reads its clients.
  state->updateSessionStructureInfo(Structure{});
  state->updateUsersSessionInfo(UserAccount{});
  StoreReport cleared;
  cleared.noteCleared(std::string(Structure::kClassName));
  menu->applyStoreChanges(cleared);
  EXPECT_TRUE(menu->clients.empty());
  EXPECT_TRUE(menu->users().empty());
  test::runTask(updateUsersInfo(UserAccount{.id = kUserId, .apiObjetId = kAccount,
                                            .structureId = kStructureId, .firstName = "Awa",
                                            .role = UserRole::MANAGER}));
  test::runTask(updateStructureInfo(Structure{.id = kStructureId, .name = "Atelier Soleil"}));
  flush();
  ASSERT_TRUE(waitFor([&] { return clientNames() == std::vector<std::string>{"Bintou"}; }))
      << clientNames().size();
  idle();
}

}  // namespace
}  // namespace zelvora
