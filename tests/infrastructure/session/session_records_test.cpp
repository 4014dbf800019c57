// Saving the session records: the copy is made at once, then the session
// instance itself is stored with the preferences; a copy without an id stores
// nothing; the session never holds credentials.
#include "infrastructure/session/session_records.h"

#include <gtest/gtest.h>

#include "domain/providers/structure_repository_impl.h"
#include "domain/providers/sync_fixture.h"
#include "domain/providers/user_account_repository_impl.h"

namespace zelvora {
namespace {

using test::kStructureId;
using test::runTask;

const std::string kSessionPassword = "n0uveau+mot&de=passe";

class SessionRecordsTest : public test::SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    prefs = std::make_shared<QSettings>(
        QString::fromStdString((dir.path() / "prefs.ini").string()), QSettings::IniFormat);
    ServiceLocator& locator = ServiceLocator::instance();
    locator.put(prefs);
    locator.put<UserAccountRepository>(
        std::make_shared<UserAccountRepositoryImpl>(client, prefs, client));
  }
  std::int64_t pref(const char* key) const { return prefs->value(key, -1).toLongLong(); }

  std::shared_ptr<QSettings> prefs;
};

TEST_F(SessionRecordsTest, UsersInfoCopiesAtOnceThenStoresWithThePreferences) {
  session->currentUser->currentAddress = "Rue 12";
  const DateTime before = Clock::now();
  auto task = updateUsersInfo(UserAccount{.id = 42,
                                          .phone = "690000042",
                                          .structureId = 7,
                                          .role = UserRole::GERANT,
                                          .password = kSessionPassword,
                                          .accessToken = "token-a",
                                          .refreshToken = "token-r",
                                          .currentAddress = "ailleurs"});
  // Copied before the first wait; no credential in the session.
  EXPECT_EQ(session->currentUser->id, 42);
  EXPECT_EQ(session->currentUser->role, UserRole::GERANT);
  EXPECT_EQ(session->currentUser->currentAddress, "Rue 12");
  EXPECT_FALSE(session->currentUser->password);
  EXPECT_FALSE(session->currentUser->accessToken);
  EXPECT_FALSE(session->currentUser->refreshToken);
  runTask(std::move(task));

  EXPECT_EQ(pref("userAccountId"), 42);
  EXPECT_EQ(pref("currentStructureId"), 7);
  const UserAccount kept = stored<UserAccount>(42);
  EXPECT_FALSE(kept.password);
  EXPECT_FALSE(kept.accessToken);
  EXPECT_TRUE(PasswordHashes(*prefs).matches(42, kSessionPassword));
  ASSERT_TRUE(session->currentUser->updateAt);
  EXPECT_FALSE(session->currentUser->updateAt->isBefore(before));
  waitIdle();
  // The new password went with the push of this change, the tokens never.
  int carried = 0;
  for (const auto& r : backend.requestsTo("/api/sync/user_accounts")) {
    if (r.body.indexOf("n0uveau") >= 0) ++carried;
    EXPECT_EQ(r.body.indexOf("token-"), -1);
  }
  EXPECT_EQ(carried, 1);

  // Without an id: the user counts as not set and nothing is stored.
  runTask(updateUsersInfo(UserAccount{.phone = "691", .role = UserRole::EMPLOYER}));
  EXPECT_FALSE(session->currentUser->id);
  EXPECT_EQ(db->collection<UserAccount>().count(), 1u);
  EXPECT_EQ(pref("userAccountId"), 42);
}

TEST_F(SessionRecordsTest, StructureInfoStoresTheStructureInUseAndAnEmptyOneNothing) {
  const auto mesures = std::make_shared<std::vector<std::shared_ptr<ModelMesureEmbedded>>>();
  runTask(updateStructureInfo(Structure{.id = 7, .tva = 19.25, .modelMesures = mesures}));
  EXPECT_EQ(session->currentStructure->tva, 19.25);
  EXPECT_EQ(session->currentStructure->modelMesures, mesures);  // shared, not copied
  EXPECT_EQ(pref("currentStructureId"), 7);
  EXPECT_EQ(stored<Structure>(7).tva, 19.25);
  EXPECT_TRUE(session->currentStructure->updateAt);

  // Login with a structure not stored here copies an empty one: nothing stored.
  runTask(updateStructureInfo(Structure{}));
  EXPECT_FALSE(session->currentStructure->id);
  EXPECT_FALSE(session->currentStructure->tva);
  EXPECT_EQ(db->collection<Structure>().count(), 1u);
  EXPECT_EQ(pref("currentStructureId"), 7);
}

TEST_F(SessionRecordsTest, ContactUsInfoCopiesIntoTheRegisteredRecordOrRegistersOne) {
  ServiceLocator& locator = ServiceLocator::instance();
  EXPECT_FALSE(locator.find<ContactUsConfig>());
  updateContactUsInfo(ContactUsConfig{.id = 1, .phoneMtn = "+237 670 11 11 11"});
  const auto registered = locator.find<ContactUsConfig>();
  ASSERT_TRUE(registered);
  EXPECT_EQ(registered->phoneMtn, "+237 670 11 11 11");

  // An empty record empties every field of the same instance.
  updateContactUsInfo(ContactUsConfig{});
  EXPECT_EQ(locator.find<ContactUsConfig>(), registered);
  EXPECT_EQ(*registered, ContactUsConfig{});
}

}  // namespace
}  // namespace zelvora
