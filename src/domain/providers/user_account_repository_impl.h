#pragma once

#include <QCoroTask>
#include <QSettings>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/config/http_client.h"
#include "domain/models/user_account.h"
#include "domain/providers/password_hashes.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/user_account_schema.h"

namespace zelvora {

// The result of a sign-in: a message, a status and the signed-in account.
using LoginResult =
    std::function<void(const std::string&, int, const std::optional<UserAccount>&)>;

// The user accounts; sign-in against the device's hashes first, then the
// backend. The stored accounts never hold a password or a token.
class UserAccountRepositoryImpl final
    : public RepositoryFrame<UserAccount, &SynchronisationSmartRepository::syncUserAccountSchema,
                             UserAccountQuery> {
 public:
  // `client` defaults to the main HTTP client, `preferences` to the one registered.
  explicit UserAccountRepositoryImpl(std::shared_ptr<HttpClient> client = {},
                                     std::shared_ptr<QSettings> preferences = {});

  QCoro::Task<std::optional<UserAccount>> loginUser(std::string identifier, std::string password,
                                                    LoginResult result);
  // Stores the account (updateAt now, no credential) and starts its push; the
  // preferences follow it only when it is the current user's own account; a
  // password it carries becomes the device's hash.
  QCoro::Task<UserAccount> updateLocalUser(UserAccount account);
  std::optional<UserAccount> getLocalUser() const;
  std::optional<UserAccount> getUserById(std::int64_t id) const;

  // Credentials never stored.
  static void withoutCredentials(UserAccount& account);

 private:
  std::shared_ptr<HttpClient> client_;
  std::shared_ptr<QSettings> preferences_;
};

}  // namespace zelvora
