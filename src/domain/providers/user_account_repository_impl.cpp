#include "domain/providers/user_account_repository_impl.h"

#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/config/http_clients.h"
#include "core/error_text.h"
#include "core/log.h"

namespace zelvora {
namespace {

std::shared_ptr<QSettings> registeredPreferences() {
  ServiceLocator& locator = ServiceLocator::instance();
  if (auto existing = locator.find<QSettings>()) return existing;
  return locator.put(std::make_shared<QSettings>());
}

// The account of a login reply, or none when it is not a usable account.
std::optional<UserAccount> replyAccount(const HttpReply& reply) {
  if (!reply.json || !reply.json->is_object()) return std::nullopt;
  const Json& j = *reply.json;
  if (!j.contains("id") || j.at("id").is_null() || !j.contains("role") || j.at("role").is_null()) {
    return std::nullopt;
  }
  try {
    std::optional<UserAccount> account = record::fromJson<UserAccount>(j);
    if (!account || !account->id || !account->role) return std::nullopt;
    return account;
  } catch (const std::exception& e) {
    logError(errorText(e));
    return std::nullopt;
  }
}

HttpRequest::Pairs loginQuery(const std::string& identifier, const std::string& password) {
  HttpRequest::Pairs query;
  query.emplace_back("phoneOrEmail", identifier);
  query.emplace_back("password", password);
  return query;
}

constexpr std::string_view kInvalidReply = "Réponse du serveur invalide";

}  // namespace

UserAccountRepositoryImpl::UserAccountRepositoryImpl(std::shared_ptr<HttpClient> client,
                                                     std::shared_ptr<QSettings> preferences)
    : client_(client ? std::move(client)
                     : std::shared_ptr<HttpClient>(&HttpClients::mainClient(), [](HttpClient*) {})),
      preferences_(preferences ? std::move(preferences) : registeredPreferences()) {}

void UserAccountRepositoryImpl::withoutCredentials(UserAccount& account) {
  account.password.reset();
  account.accessToken.reset();
  account.refreshToken.reset();
}

QCoro::Task<std::optional<UserAccount>> UserAccountRepositoryImpl::loginUser(
    std::string identifier, std::string password, LoginResult result) {
  const std::shared_ptr<objectdb::ObjectDb> db = database;
  const std::shared_ptr<HttpClient> client = client_;
  const std::shared_ptr<QSettings> preferences = preferences_;
  PasswordHashes hashes(*preferences);

  // A matching account of the current structure, checked against the device's hash.
  const auto structureId = SessionState::shared()->currentStructure->id;
  const std::vector<UserAccount> candidates = userAccounts(*db)
                                                  .deleteAtIsNull()
                                                  .structureIdEqualTo(structureId)
                                                  .phoneEqualTo(identifier)
                                                  .sortByUpdateAtDesc()
                                                  .findAll();
  for (const UserAccount& account : candidates) {
    if (!account.id || account.enabled == false) continue;
    if (!hashes.matches(*account.id, password)) continue;
    preferences->setValue("userAccountId", QVariant::fromValue<qint64>(*account.id));
    preferences->setValue("currentStructureId",
                          QVariant::fromValue<qint64>(account.structureId.value_or(0)));
    if (result) result(std::string(), 200, account);
    co_return account;
  }

  const HttpReply reply = co_await client->post(std::string("/api/auth/login"), std::string(),
                                                loginQuery(identifier, password));
  if (reply.status != 200) {
    if (result) result(reply.statusMessage, reply.status == 0 ? 200 : reply.status, std::nullopt);
    co_return std::nullopt;
  }
  std::optional<UserAccount> account = replyAccount(reply);
  if (!account) {
    logError(std::string("The login reply holds no account"));
    if (result) result(std::string(kInvalidReply), 502, std::nullopt);
    co_return std::nullopt;
  }
  withoutCredentials(*account);
  account->lastConnectedAt = Clock::now();
  account->updateAt = Clock::now();
  db->write([&](objectdb::WriteTxn& txn) { db->collection<UserAccount>().put(txn, *account); });
  preferences->setValue("userAccountId", QVariant::fromValue<qint64>(*account->id));
  preferences->setValue("currentStructureId",
                        QVariant::fromValue<qint64>(account->structureId.value_or(0)));
  hashes.remember(*account->id, password);
  if (result) result(reply.statusMessage, 200, account);
  co_return account;
}

QCoro::Task<UserAccount> UserAccountRepositoryImpl::updateLocalUser(UserAccount account) {
  const std::optional<std::string> password = account.password;
  if (account.id && account.id == SessionState::shared()->currentUser->id) {
    preferences_->setValue("userAccountId", QVariant::fromValue<qint64>(*account.id));
    preferences_->setValue("currentStructureId",
                           QVariant::fromValue<qint64>(account.structureId.value_or(0)));
  }
  withoutCredentials(account);
  const std::int64_t id = updateRecord(account);
  if (password && !password->empty()) PasswordHashes(*preferences_).remember(id, *password);
  co_return getUserById(id).value_or(account);
}

std::optional<UserAccount> UserAccountRepositoryImpl::getLocalUser() const {
  return getUserById(preferences_->value("userAccountId", 0).toLongLong());
}

std::optional<UserAccount> UserAccountRepositoryImpl::getUserById(std::int64_t id) const {
  return database->collection<UserAccount>().get(id);
}

}  // namespace zelvora
