#pragma once

#include <QCoroTask>
#include <QSettings>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/config/http_client.h"
#include "domain/core/interfaces/user_account_repository.h"
#include "domain/models/user_account.h"
#include "domain/providers/password_hashes.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/user_account_schema.h"

namespace zelvora {

// The user accounts; sign-in against the device's hashes first, then the
// backend. The stored accounts never hold a password or a token.
class UserAccountRepositoryImpl final
    : public RepositoryFrame<UserAccountRepository, UserAccountQuery> {
 public:
  // `client` defaults to the main HTTP client, `quietClient` to the quiet one,
  // `preferences` to the one registered.
  explicit UserAccountRepositoryImpl(std::shared_ptr<HttpClient> client = {},
                                     std::shared_ptr<QSettings> preferences = {},
                                     std::shared_ptr<HttpClient> quietClient = {});

  QCoro::Task<std::optional<UserAccount>> loginUser(std::string identifier, std::string password,
                                                    LoginResult result) override;
  QCoro::Task<UserAccount> createUserAccount(UserAccount account) override;
  // Where the current structure has no record (no id), the account is the
  // signed-in account's structure's and, once created, is also pushed.
  QCoro::Task<UserAccount> createUserAccountCollaborateur(UserAccount account) override;
  // Stores the account (updateAt now, no credential) and starts its push; the
  // preferences follow it only when it is the current user's own account; a
  // password it carries becomes the device's hash and, when it is not the one
  // the hash already holds, goes to the backend with this change's push
  // (PasswordChanges).
  QCoro::Task<UserAccount> updateLocalUser(UserAccount account) override;
  std::optional<UserAccount> getLocalUser() const override;
  std::optional<UserAccount> getUserById(std::int64_t id) const override;
  // After the reading's pull, the session's users (ofSession), newest change first.
  QCoro::Task<std::vector<UserAccount>> findAllUserAccounts(
      Reading reading = Reading::AfterPull) override;
  QCoro::Task<std::optional<std::int64_t>> verifyPassword(std::vector<UserAccount> accounts,
                                                          std::string password) override;
  QCoro::Task<bool> deleteUser(UserAccount& account) override;
  QCoro::Task<ContactUsConfig> getContactUsConfig() override;

  // Credentials never stored.
  static void withoutCredentials(UserAccount& account);

  // The structures whose accounts are the session's users: the current
  // structure; where it has no id (the backend holds no record of the
  // account's structure, so the records made here carry none), also the
  // signed-in account's own structure, which the pulled accounts carry.
  static std::vector<std::optional<std::int64_t>> sessionStructureIds();
  // A stored account listed among the session's users: not deleted, of one
  // of sessionStructureIds.
  static bool ofSession(const UserAccount& account);

 private:
  // Dates, id, planned hours, password and structure list of a new account.
  static void prepareNew(UserAccount& account);
  // Sends the account to the backend; its reply account without credentials,
  // or HttpError when the reply holds no usable account.
  static QCoro::Task<UserAccount> createThroughBackend(std::shared_ptr<HttpClient> client,
                                                       const UserAccount& account);

  std::shared_ptr<HttpClient> client_;
  std::shared_ptr<HttpClient> quietClient_;
  std::shared_ptr<QSettings> preferences_;
};

}  // namespace zelvora
