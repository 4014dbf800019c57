// What the shell leaves behind: no account code on the console when it works
// out the start page, and no cleared record readable in the database file
// after logout.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "domain/models/client.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/not_found404_error.h"
#include "presentation/core/reusable_primary_button.h"
#include "presentation/main/menu_fixture.h"
#include "presentation/main/screen_frame.h"

namespace zelvora {
namespace {

class PrivateDataTest : public test::MenuFixture {
 protected:
  std::string databaseBytes() const {
    std::ifstream in(dir.path() / "zelvora.mdb", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(PrivateDataTest, StartPageLinesMaskTheAccountCode) {
  const auto expectMasked = [&](const std::string& out) {
    EXPECT_EQ(out.find(kAccount), std::string::npos) << out;
    EXPECT_NE(out.find("UserAccount{ id: 1, apiObjetId: ****,"), std::string::npos) << out;
    EXPECT_NE(out.find("name: Atelier Soleil"), std::string::npos) << out;
  };
  state->currentStructure->apiObjetId = kAccount;
  router->offAll(Routes::initialRoute());

  // The back press on the start page.
  auto* start = dynamic_cast<ScreenFrame*>(router->currentScreen());
  ASSERT_NE(start, nullptr);
  ::testing::internal::CaptureStdout();
  test::runTask(start->backPress());
  expectMasked(::testing::internal::GetCapturedStdout());

  // "Home" on the error page.
  NotFound404Error error(router.get());
  ::testing::internal::CaptureStdout();
  error.homeButton()->click();
  expectMasked(::testing::internal::GetCapturedStdout());
  idle();
}

TEST_F(PrivateDataTest, LogoutLeavesNoClearedRecordReadableInTheFile) {
  std::vector<Client> clients;
  for (int i = 0; i < 200; ++i) {
    clients.push_back(Client{.id = 100 + i, .apiObjetId = kAccount, .structureId = kStructureId,
                             .nomComplet = "Mariama Sow " + std::to_string(i)});
  }
  db->collection<Client>().putAll(clients);
  UserAccount me = *state->currentUser;
  db->collection<UserAccount>().put(me);
  ASSERT_NE(databaseBytes().find("Mariama Sow"), std::string::npos);

  test::runTask(menu->disconnect());
  idle();
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/login"});
  EXPECT_EQ(db->collection<Client>().count(), 0u);
  const std::string bytes = databaseBytes();
  for (const char* cleared : {"Mariama Sow", kAccount, "Ndiaye"}) {
    EXPECT_EQ(bytes.find(cleared), std::string::npos) << cleared;
  }
  // The database goes on for the next sign-in.
  Client next{.id = 1, .structureId = kStructureId, .nomComplet = "Binta"};
  db->collection<Client>().put(next);
  EXPECT_EQ(db->collection<Client>().get(1)->nomComplet, "Binta");
}

}  // namespace
}  // namespace zelvora
