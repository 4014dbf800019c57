#pragma once

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/core/interfaces/record_repository.h"
#include "domain/models/contact_us_config.h"
#include "domain/models/user_account.h"

namespace zelvora {

// The result of a sign-in: a message, a status and the signed-in account.
using LoginResult =
    std::function<void(const std::string&, int, const std::optional<UserAccount>&)>;

// The user accounts of the local database, sign-in and account creation
// through the backend, and the support contact record. A stored account never
// holds a password or a token; the device keeps a slow salted hash instead.
class UserAccountRepository : public RecordRepository<UserAccount> {
 public:
  // A matching account of the current structure on this device first, then
  // the backend; the callback gets the message, the status and the account.
  virtual QCoro::Task<std::optional<UserAccount>> loginUser(std::string identifier,
                                                            std::string password,
                                                            LoginResult result) = 0;
  // The owner's account, created through the backend; it becomes the signed-in one.
  virtual QCoro::Task<UserAccount> createUserAccount(UserAccount account) = 0;
  // A collaborator's account, created through the backend; who is signed in
  // does not change.
  virtual QCoro::Task<UserAccount> createUserAccountCollaborateur(UserAccount account) = 0;
  // Stores the account and starts its push; the preferences follow it only
  // when it is the current user's own.
  virtual QCoro::Task<UserAccount> updateLocalUser(UserAccount account) = 0;
  // The account named by the "userAccountId" preference; no pull.
  virtual std::optional<UserAccount> getLocalUser() const = 0;
  // No pull.
  virtual std::optional<UserAccount> getUserById(std::int64_t id) const = 0;
  // After a pull: the current structure's accounts not deleted, newest change first.
  virtual QCoro::Task<std::vector<UserAccount>> findAllUserAccounts(
      Reading reading = Reading::AfterPull) = 0;
  // The first of `accounts` whose password `password` is, or none: each
  // account's device hash first; then, when the backend can be reached, its
  // sign-in for the phone of each account without a hash here, which must
  // answer with that account. Of such a sign-in only the new device hash is
  // kept: who is signed in and the stored accounts stay as they are.
  virtual QCoro::Task<std::optional<std::int64_t>> verifyPassword(std::vector<UserAccount> accounts,
                                                                  std::string password) = 0;
  // Logical delete; true when it was stored under its own id.
  virtual QCoro::Task<bool> deleteUser(UserAccount& account) = 0;
  // Fetched and stored when online; the stored record 1, else the built-in one.
  virtual QCoro::Task<ContactUsConfig> getContactUsConfig() = 0;
};

}  // namespace zelvora
