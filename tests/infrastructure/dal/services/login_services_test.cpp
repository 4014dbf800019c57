// The login service over the main client and its interceptor: sign-in with
// the overlay and the error toast, account creation re-sent once after a 401,
// the owner's and collaborators' defaults and the first structure.
#include "infrastructure/dal/services/login_services.h"

#include <gtest/gtest.h>

#include "core/config/main_http_interceptor.h"
#include "core/name_color.h"
#include "domain/providers/sync_fixture.h"
#include "infrastructure/dal/services/user_account_services.h"
#include "support/log_capture.h"
#include "support/recording_overlay.h"
#include "support/recording_toaster.h"

namespace zelvora {
namespace {

using test::Answer;
using test::kStructureId;
using test::runTask;

// Mixes characters with a meaning in a URL query (%, &, +, =, ?, #) or in JSON (quote, backslash)
// with spaces and a non-ASCII letter. Encoding it once too often or too little changes the value
// and fails the equality checks on the query and the JSON body.
const std::string kServicesPassword = "Mot de passe: 100% \"sûr\" & +=?#/\\";

// Only mainClient gets the MainHttpInterceptor; the base fixture's client is handed to the
// repository without one. The interceptor shares the recording overlay and toaster with the
// fixture, so a test can read what was displayed.
class LoginServicesTest : public test::SyncFixture {
 protected:
  // The base SetUp has to run first, since dir and client are used straight after it.
  // LoginServices takes no arguments, so the preferences and the repository are put in the locator
  // before it is built.
  void SetUp() override {
    SyncFixture::SetUp();
    prefs = std::make_shared<QSettings>(
        QString::fromStdString((dir.path() / "prefs.ini").string()), QSettings::IniFormat);
    mainClient = std::make_shared<HttpClient>(client->options());
    mainClient->addInterceptor(std::make_shared<MainHttpInterceptor>(overlay, toaster));
    ServiceLocator& locator = ServiceLocator::instance();
    locator.put(prefs);
    locator.put<UserAccountRepository>(
        std::make_shared<UserAccountRepositoryImpl>(mainClient, prefs, client));
    services = std::make_unique<LoginServices>();
  }
  void TearDown() override {
    services.reset();
    SyncFixture::TearDown();
  }
  // An absent key reads as -1, which none of the ids expected here uses.
  std::int64_t pref(const char* key) const { return prefs->value(key, -1).toLongLong(); }
  // The second search catches encoded copies the first would miss: percent-encoding turns 100%
  // into 100%25 and JSON escaping puts backslashes before the quotes, yet both results still
  // contain 100%.
  void expectNoPasswordIn(const std::string& text) {
    EXPECT_EQ(text.find(kServicesPassword), std::string::npos) << text;
    EXPECT_EQ(text.find("100%"), std::string::npos) << text;
  }

  std::shared_ptr<QSettings> prefs;
  std::shared_ptr<HttpClient> mainClient;
  std::shared_ptr<test::RecordingOverlay> overlay = std::make_shared<test::RecordingOverlay>();
  std::shared_ptr<test::RecordingToaster> toaster = std::make_shared<test::RecordingToaster>();
  std::unique_ptr<LoginServices> services;
};

TEST_F(LoginServicesTest, SignInThroughTheMainClientAndARefusalShownWithoutThePassword) {
  backend.addAccount(Json{{"id", 42},
                          {"phone", "690000001"},
                          {"structureId", kStructureId},
                          {"role", "GERANT"},
                          {"accessToken", "tok"}},
                     kServicesPassword);
  int status = -1;
  std::optional<UserAccount> signedIn;
  const auto result = [&](const std::string&, int s, const std::optional<UserAccount>& a) {
    status = s;
    signedIn = a;
  };
  // Capture starts before the first sign-in, so the password check at the end reads the log of
  // both the accepted and the refused attempt.
  test::LogCapture log;
  runTask(services->loginUser("690000001", kServicesPassword, result));
  EXPECT_EQ(status, 200);
  ASSERT_TRUE(signedIn);
  // The account was registered with the token "tok", yet the one handed to the callback carries
  // none.
  EXPECT_FALSE(signedIn->accessToken);
  EXPECT_EQ(backend.requestsTo("/api/auth/login")[0].queryValue("password"), kServicesPassword);
  EXPECT_EQ(overlay->texts, std::vector<std::string>{"Traitement en cours..."});
  EXPECT_FALSE(overlay->isShowing());
  EXPECT_EQ(pref("userAccountId"), 42);

  // A wrong password: the login path is never re-sent; one toast with the
  // backend's message; nothing written; the callback is not called.
  prefs->remove("userAccountId");
  // Journal and status are reset so that the single request counted and the untouched -1 belong to
  // the refused attempt alone.
  backend.clearJournal();
  status = -1;
  EXPECT_THROW(runTask(services->loginUser("690000001", kServicesPassword + "x", result)), HttpError);
  EXPECT_EQ(backend.requestsTo("/api/auth/login").size(), 1u);
  EXPECT_EQ(toaster->messages, std::vector<std::string>{"Identifiant ou mot de passe incorrect"});
  EXPECT_FALSE(overlay->isShowing());
  EXPECT_EQ(status, -1);
  EXPECT_FALSE(prefs->contains("userAccountId"));
  expectNoPasswordIn(log.all());
  for (const auto& m : toaster->messages) expectNoPasswordIn(m);
}

TEST_F(LoginServicesTest, OwnerAccountWithItsDefaultsIsSentAgainOnceAfter401) {
  // Only the first answer is scripted; the second request gets the backend's ordinary handling,
  // which creates the account.
  backend.script("/api/auth/create/user",
                 Answer::json(401, Json{{"message", "Session expirée"}}).once());
  const UserAccount owner = runTask(services->createUserAccount(
      test::kAccount, "Jean Paul", "Mbarga", "690000010", "https://img/p.png", kServicesPassword));
  EXPECT_EQ(backend.requestsTo("/api/auth/create/user").size(), 2u);
  EXPECT_TRUE(toaster->messages.empty());

  // Index 1 is the re-sent request. Its body must still be complete, including the password and
  // values the caller never passed, such as the role and the flags.
  const Json sent = backend.requestsTo("/api/auth/create/user")[1].jsonBody();
  EXPECT_EQ(sent.at("password"), kServicesPassword);
  EXPECT_EQ(sent.at("apiObjetId"), test::kAccount);
  EXPECT_EQ(sent.at("role"), "MANAGER");
  EXPECT_EQ(sent.at("structureId"), kStructureId);
  for (const char* flag : {"accountNonExpired", "accountNonLocked", "credentialsNonExpired",
                           "enabled"}) {
    EXPECT_EQ(sent.at(flag), true) << flag;
  }
  // The colour of the first word of the first name.
  EXPECT_EQ(owner.color, argbHexText(nameColorArgb("Jean")));
  EXPECT_EQ(owner.profileImage, "https://img/p.png");
  EXPECT_TRUE(owner.lastConnectedAt);
  EXPECT_FALSE(owner.password);
  EXPECT_EQ(pref("userAccountId"), *owner.id);

  // Two 401 in a row: one toast, nothing more stored.
  const auto count = db->collection<UserAccount>().count();
  // With count(2) the re-sent request is refused as well, so the HttpError reaches the caller. The
  // toaster was empty until here, so the single message below covers both refusals.
  backend.script("/api/auth/create/user",
                 Answer::json(401, Json{{"message", "Session expirée"}}).count(2));
  EXPECT_THROW(runTask(services->createUserAccount(test::kAccount, "Awa", "", "690000011", "",
                                                   kServicesPassword)),
               HttpError);
  EXPECT_EQ(toaster->messages, std::vector<std::string>{"Session expirée"});
  EXPECT_EQ(db->collection<UserAccount>().count(), count);
}

TEST_F(LoginServicesTest, CollaboratorDefaultsThroughTheUserAccountServices) {
  // Id 1 plays the signed-in user and must still be in the preference after the creation, whereas
  // creating an owner stores the new account's id there.
  prefs->setValue("userAccountId", 1);
  UserAccountServices users;
  const UserAccount created = runTask(users.createUserAccount("Marie Claire", "Ngo", "690000020",
                                                              UserRole::COMPTABLE, "", kServicesPassword));
  EXPECT_EQ(created.role, UserRole::COMPTABLE);
  EXPECT_EQ(created.color, argbHexText(nameColorArgb("Marie Claire")));
  EXPECT_EQ(created.apiObjetId, test::kAccount);
  EXPECT_EQ(created.structureId, kStructureId);
  EXPECT_EQ(created.enabled, true);
  EXPECT_EQ(pref("userAccountId"), 1);
  EXPECT_EQ(runTask(users.getUserById(*created.id))->phone, "690000020");

  UserAccount gone = created;
  EXPECT_TRUE(runTask(users.deleteUser(gone)));
  // Deletion marks the row with deleteAt and leaves it in the store at this point; the listing is
  // read after waitIdle and must not show it.
  EXPECT_TRUE(stored<UserAccount>(*created.id).deleteAt);
  waitIdle();
  EXPECT_TRUE(runTask(users.getAllUser()).empty());
}

TEST_F(LoginServicesTest, FirstStructureWithItsDefaultsAndAFurtherOneLeavesTheOneInUse) {
  const std::optional<Structure> first = runTask(services->createStructure(
      test::kAccount, "Couture Awa", "awa@example.test", "", "Akwa, Douala"));
  ASSERT_TRUE(first && first->id);
  EXPECT_EQ(first->apiObjetId, test::kAccount);
  EXPECT_EQ(first->margeProduit, 10.0);
  EXPECT_EQ(first->collaborateurCount, 0);
  EXPECT_EQ(first->alertStock, 10);
  EXPECT_EQ(first->currencyName, "Franc CFA");
  EXPECT_EQ(first->currencyCode, "FCFA");  // as the backend and the shop's devices know it
  EXPECT_FALSE(first->tva);
  ASSERT_EQ(first->modelMesures->size(), 1u);
  const ModelMesureEmbedded& arm = *first->modelMesures->front();
  EXPECT_EQ(arm.titre, "Longueur de bras");
  // Compared byte for byte, so the leading space and the typographic apostrophe are part of the
  // expected default.
  EXPECT_EQ(arm.description,
            " longueur de pointe externe de l’épaule au poignet mesuré le long du côté extérieur.");
  EXPECT_EQ(arm.valeurMax, 200.0);
  EXPECT_EQ(arm.clientSexe, ClientSexe::MIXTE);
  EXPECT_EQ(pref("currentStructureId"), *first->id);
  EXPECT_EQ(runTask(services->getLocalStructure()).id, first->id);
  EXPECT_EQ(stored<Structure>(*first->id).currencyCode, "FCFA");
  waitIdle();
  // The records are read after waitIdle because the push may still be running when createStructure
  // returns. The currency code is thus checked three times: as returned, as stored and as received
  // by the backend.
  const std::vector<Json> pushed = backend.records("structures");
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed.front().value("currencyCode", ""), "FCFA");
  EXPECT_EQ(pushed.front().value("currencyName", ""), "Franc CFA");

  const auto another = runTask(services->createAnotherStructure(Structure{.name = "Boutique"}));
  ASSERT_TRUE(another);
  EXPECT_EQ(pref("currentStructureId"), *first->id);

  // No structure named: an empty one; no user named: none.
  prefs->remove("currentStructureId");
  // The two lookups report absence differently: the structure comes back as an object without an
  // id, the user as an empty optional.
  EXPECT_FALSE(runTask(services->getLocalStructure()).id);
  EXPECT_FALSE(runTask(services->getLocalUser()));
}

}  // namespace
}  // namespace zelvora
