// Sign-in end to end: the backend receives the identifier and password
// byte-exact, the account is stored without credentials and the preferences
// written; the next sign-in is local and sends nothing; a reply that holds no
// account stores nothing; a password changed here reaches the backend once.
#include <gtest/gtest.h>

#include <QFile>

#include "core/config/main_http_interceptor.h"
#include "domain/providers/password_hashes.h"
#include "domain/providers/user_account_repository_impl.h"
#include "support/recording_overlay.h"
#include "support/recording_toaster.h"
#include "sync_fixture.h"

namespace zelvora {
namespace {

using test::Answer;
using test::kStructureId;
using test::runTask;

class UserAccountLoginTest : public test::SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    prefs = std::make_shared<QSettings>(
        QString::fromStdString((dir.path() / "prefs.ini").string()), QSettings::IniFormat);
    repository = std::make_shared<UserAccountRepositoryImpl>(client, prefs);
  }
  struct Outcome {
    std::string message;
    int status = -1;
    std::optional<UserAccount> account;
  };
  std::optional<UserAccount> login(const std::string& who, const std::string& password) {
    return runTask(repository->loginUser(who, password,
                                         [this](const std::string& m, int s, const auto& a) {
                                           outcome = {m, s, a};
                                         }));
  }

  std::shared_ptr<QSettings> prefs;
  std::shared_ptr<UserAccountRepositoryImpl> repository;
  Outcome outcome;
};

const std::string kLoginPassword = "a+b&c#d%25e f=g?h/é";

Json backendAccount() {
  return Json{{"id", 42},         {"apiObjetId", test::kAccount}, {"phone", "690000001"},
              {"structureId", kStructureId}, {"role", "MANAGER"},        {"password", "hashOnServer"},
              {"accessToken", "tok"},        {"refreshToken", "ref"},    {"enabled", true}};
}

TEST_F(UserAccountLoginTest, BackendSignInArrivesByteExactThenTheNextOneIsLocal) {
  backend.addAccount(backendAccount(), kLoginPassword);

  const auto account = login("690000001", kLoginPassword);
  ASSERT_TRUE(account);
  EXPECT_EQ(outcome.status, 200);
  const auto sent = backend.requestsTo("/api/auth/login");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].queryValue("password"), kLoginPassword);
  EXPECT_EQ(sent[0].rawQuery.find('#'), std::string::npos);
  EXPECT_EQ(sent[0].rawQuery.find("b&c"), std::string::npos);
  EXPECT_EQ(prefs->value("userAccountId").toLongLong(), 42);
  EXPECT_EQ(prefs->value("currentStructureId").toLongLong(), kStructureId);

  const UserAccount kept = stored<UserAccount>(42);
  EXPECT_FALSE(kept.password);
  EXPECT_FALSE(kept.accessToken);
  EXPECT_FALSE(kept.refreshToken);
  EXPECT_TRUE(kept.lastConnectedAt);
  prefs->sync();
  EXPECT_FALSE(prefs->allKeys().join(' ').contains(QString::fromStdString(kLoginPassword)));

  // Local now: nothing sent, lastConnectedAt unchanged.
  backend.clearJournal();
  prefs->remove("userAccountId");
  const auto again = login("690000001", kLoginPassword);
  ASSERT_TRUE(again);
  EXPECT_TRUE(backend.journal().empty());
  EXPECT_EQ(again->lastConnectedAt, kept.lastConnectedAt);
  EXPECT_EQ(prefs->value("userAccountId").toLongLong(), 42);

  // Letter case, a wrong password or a disabled account go to the backend.
  for (const auto& [who, password] : {std::pair{"690000001", "wrong"},
                                      std::pair{"690000001", "A+b&c#d%25e f=g?h/é"}}) {
    backend.clearJournal();
    try {
      login(who, password);
    } catch (const std::exception&) {
    }
    EXPECT_EQ(backend.requestsTo("/api/auth/login").size(), 1u) << password;
  }
  UserAccount disabled = kept;
  disabled.enabled = false;
  store(disabled);
  backend.clearJournal();
  login("690000001", kLoginPassword);
  EXPECT_EQ(backend.requestsTo("/api/auth/login").size(), 1u);
}

TEST_F(UserAccountLoginTest, AReplyWithoutAnAccountStoresNothing) {
  const Json replies[] = {Json::array(), Json{{"role", "MANAGER"}}, Json{{"id", 42}}};
  for (const Json& body : replies) {
    SCOPED_TRACE(body.dump());
    backend.script("/api/auth/login", Answer::json(200, body));
    EXPECT_FALSE(login("690000001", kLoginPassword));
    EXPECT_NE(outcome.status, 200);
    EXPECT_FALSE(outcome.message.empty());
    EXPECT_FALSE(prefs->contains("userAccountId"));
    EXPECT_EQ(db->collection<UserAccount>().count(), 0u);
  }
  backend.script("/api/auth/login", Answer::text(200, ""));
  EXPECT_FALSE(login("690000001", kLoginPassword));
  EXPECT_EQ(db->collection<UserAccount>().count(), 0u);
}

}  // namespace
}  // namespace zelvora

namespace zelvora {
namespace {

TEST_F(UserAccountLoginTest, SavingAnAccountMovesThePreferencesOnlyForTheCurrentUser) {
  prefs->setValue("userAccountId", 1);
  prefs->setValue("currentStructureId", QVariant::fromValue<qint64>(kStructureId));
  const auto other = runTask(repository->updateLocalUser(
      UserAccount{.id = 77, .phone = "691", .structureId = 99, .role = UserRole::EMPLOYER}));
  EXPECT_EQ(prefs->value("userAccountId").toLongLong(), 1);
  EXPECT_EQ(prefs->value("currentStructureId").toLongLong(), kStructureId);
  EXPECT_TRUE(other.updateAt);

  runTask(repository->updateLocalUser(
      UserAccount{.id = test::kUserId, .phone = "692", .structureId = 7, .role = UserRole::MANAGER}));
  EXPECT_EQ(prefs->value("userAccountId").toLongLong(), test::kUserId);
  EXPECT_EQ(prefs->value("currentStructureId").toLongLong(), 7);
}

// A password changed here goes with its account's push until the backend has
// accepted that push, then never again; the backend's sign-in then takes the
// new password and refuses the old one. It is never stored nor written out.
TEST_F(UserAccountLoginTest, AChangedPasswordReachesTheBackendOnce) {
  const std::string oldPassword = "anc1en#mot";
  const std::string newPassword = "n0uveau#mot&passe";
  backend.addAccount(backendAccount(), oldPassword);
  ASSERT_TRUE(login("690000001", oldPassword));
  waitIdle();
  backend.clearJournal();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();

  // The first push fails: the password waits, in memory only, for the next.
  backend.script("/api/sync/user_accounts",
                 Answer::json(500, Json{{"message", "Indisponible"}}).once());
  UserAccount changed = stored<UserAccount>(42);
  changed.password = newPassword;
  runTask(repository->updateLocalUser(changed));
  waitIdle();
  EXPECT_FALSE(stored<UserAccount>(42).password);
  runTask(repository->sync(0));
  waitIdle();
  // A later change, and the same password typed again, go without it.
  UserAccount renamed = stored<UserAccount>(42);
  renamed.firstName = "Awa";
  renamed.password = newPassword;
  runTask(repository->updateLocalUser(renamed));
  waitIdle();

  const std::string output =
      testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_EQ(output.find(newPassword), std::string::npos);
  std::vector<std::optional<std::string>> carried;
  for (const auto& r : backend.requestsTo("/api/sync/user_accounts")) {
    std::optional<std::string> password;
    for (const Json& record : r.jsonBody()) {
      EXPECT_FALSE(record.contains("accessToken"));
      if (record.contains("password")) password = record.at("password").get<std::string>();
    }
    carried.push_back(password);
  }
  EXPECT_EQ(carried, (std::vector<std::optional<std::string>>{newPassword, newPassword,
                                                               std::nullopt}));
  EXPECT_FALSE(stored<UserAccount>(42).password);
  prefs->sync();
  QFile file(prefs->fileName());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().indexOf(QByteArray::fromStdString(newPassword)), -1);

  // Signing in as on another computer: through the backend, without the hash.
  bool oldTaken = false;
  try {
    oldTaken = login("690000001", oldPassword).has_value();
  } catch (const std::exception&) {
  }
  EXPECT_FALSE(oldTaken);
  PasswordHashes(*prefs).forget(42);
  backend.clearJournal();
  EXPECT_TRUE(login("690000001", newPassword));
  EXPECT_EQ(backend.requestsTo("/api/auth/login").size(), 1u);
}

// A sign-in reply is one account: 60 MB of empty objects, or an account
// holding a 60 MiB text, through the main client taking replies up to
// 64 MiB, end in a calm error (an account-less reply, or the toast of a
// reply too large) with nothing stored and no preference written.
TEST_F(UserAccountLoginTest, ASignInReplyLargerThanOneAccountEndsCalmlyWithNothingStored) {
  QSettings settings(QString::fromStdString((dir.path() / "large.ini").string()),
                     QSettings::IniFormat);
  settings.setValue("backend/url", QString::fromStdString(backend.baseUrl()));
  settings.setValue("backend/receiveTimeoutMs", 20000);
  client = std::make_shared<HttpClient>(HttpOptions::fromSettings(settings));
  auto toaster = std::make_shared<test::RecordingToaster>();
  auto overlay = std::make_shared<test::RecordingOverlay>();
  client->addInterceptor(std::make_shared<MainHttpInterceptor>(overlay, toaster));
  repository = std::make_shared<UserAccountRepositoryImpl>(client, prefs);

  constexpr std::size_t kBody = std::size_t{60} << 20;
  std::string objects = "[{}";
  objects.reserve(kBody + 3);
  while (objects.size() + 4 < kBody) objects += ",{}";
  objects += "]";
  Json account = backendAccount();
  account["firstName"] = std::string(kBody - 1000, 'a');

  backend.script("/api/auth/login", Answer::reply(200, QByteArray::fromStdString(objects)).once());
  EXPECT_FALSE(login("690000001", kLoginPassword));
  EXPECT_EQ(outcome.status, 502);
  EXPECT_FALSE(outcome.account);

  outcome = {};
  backend.script("/api/auth/login", Answer::json(200, account).once());
  try {
    login("690000001", kLoginPassword);
    ADD_FAILURE() << "the sign-in went through";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpErrorKind::kReplyTooLarge);
  }
  EXPECT_EQ(outcome.status, -1) << "no callback";
  EXPECT_EQ(toaster->messages, std::vector<std::string>{"Réponse du serveur trop volumineuse"});
  EXPECT_FALSE(overlay->isShowing());

  EXPECT_EQ(backend.requestsTo("/api/auth/login").size(), 2u);
  EXPECT_FALSE(prefs->contains("userAccountId"));
  EXPECT_EQ(db->collection<UserAccount>().count(), 0u);
}

}  // namespace
}  // namespace zelvora
