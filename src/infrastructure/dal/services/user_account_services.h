#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/date_time.h"
#include "domain/core/interfaces/user_account_repository.h"
#include "domain/models/ennum/user_role.h"

namespace zelvora {

// The user accounts of the collaborators' pages, the profile, the pickers and
// the dashboards.
class UserAccountServices {
 public:
  UserAccountServices();

  QCoro::Task<std::optional<UserAccount>> getUserById(std::int64_t id);
  QCoro::Task<std::vector<UserAccount>> getAllUser(Reading reading = Reading::AfterPull);
  // A collaborator's account, built from the arguments and created through the
  // backend. Planned hours not given are 08:00 and 18:00; given ones are kept
  // to the minute.
  QCoro::Task<UserAccount> createUserAccount(std::string firstName, std::string lastName,
                                             std::string phone, UserRole role,
                                             std::string profileImage, std::string password,
                                             std::optional<DateTime> checkInAt = std::nullopt,
                                             std::optional<DateTime> checkOutAt = std::nullopt);
  QCoro::Task<UserAccount> updateUser(UserAccount account);
  QCoro::Task<bool> deleteUser(UserAccount& account);
  // The first account whose password it is (the device's hashes, else the
  // backend's sign-in), or none.
  QCoro::Task<std::optional<std::int64_t>> verifyPassword(std::vector<UserAccount> accounts,
                                                          std::string password) {
    return userAccount->verifyPassword(std::move(accounts), std::move(password));
  }

  // A new person's account as the creations send it: the current structure,
  // the colour of `colorName`, created and connected now, every flag true.
  static UserAccount newAccount(std::string firstName, std::string lastName, std::string phone,
                                UserRole role, std::string profileImage, std::string password,
                                std::string_view colorName);

  const std::shared_ptr<UserAccountRepository> userAccount;
};

}  // namespace zelvora
