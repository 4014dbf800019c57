/*
 * Reads, creates, updates and deletes user accounts through the shared repository. Both ways of
 * creating an account, the collaborator's here and the owner's in LoginServices, fill it in
 * through newAccount and then add what is particular to them before sending it.
 */
#include "infrastructure/dal/services/user_account_services.h"

#include <utility>

#include "core/clock.h"
#include "core/name_color.h"
#include "domain/providers/session_state.h"
#include "domain/providers/user_account_repository_impl.h"

namespace zelvora {

UserAccountServices::UserAccountServices()
    : userAccount(sharedRepository<UserAccountRepository, UserAccountRepositoryImpl>()) {}

QCoro::Task<std::optional<UserAccount>> UserAccountServices::getUserById(std::int64_t id) {
  // The repository answers from a plain call with nothing to await, so the task is complete as
  // soon as it is returned.
  co_return userAccount->getUserById(id);
}

QCoro::Task<std::vector<UserAccount>> UserAccountServices::getAllUser(Reading reading) {
  // Held in the coroutine's frame so that the repository survives the await even if this service
  // is destroyed first.
  const std::shared_ptr<UserAccountRepository> users = userAccount;
  co_return co_await users->findAllUserAccounts(reading);
}

QCoro::Task<UserAccount> UserAccountServices::createUserAccount(std::string firstName,
                                                                std::string lastName,
                                                                std::string phone, UserRole role,
                                                                std::string profileImage,
                                                                std::string password,
                                                                std::optional<DateTime> checkInAt,
                                                                std::optional<DateTime> checkOutAt) {
  const std::shared_ptr<UserAccountRepository> users = userAccount;
  // firstName is copied rather than moved because the last argument views the same string; a move
  // could leave that view on an emptied name. The whole first name picks the colour here, while
  // the owner's account uses its first word.
  UserAccount account = newAccount(firstName, std::move(lastName), std::move(phone), role,
                                   std::move(profileImage), std::move(password), firstName);
  // Hours are planned to the minute: no seconds are stored.
  const auto toMinute = [](const DateTime& d) {
    // Rebuilding from year to minute drops the rest: 08:15:42 becomes 08:15, cut and not rounded.
    const DateTimeFields f = d.fields();
    return DateTime::local(f.year, f.month, f.day, f.hour, f.minute);
  };
  // newAccount does not set the planned hours, so one that is not given keeps the default of
  // UserAccount.
  if (checkInAt) account.checkInAt = toMinute(*checkInAt);
  if (checkOutAt) account.checkOutAt = toMinute(*checkOutAt);
  co_return co_await users->createUserAccountCollaborateur(std::move(account));
}

UserAccount UserAccountServices::newAccount(std::string firstName, std::string lastName,
                                            std::string phone, UserRole role,
                                            std::string profileImage, std::string password,
                                            std::string_view colorName) {
  // The session's currentStructure has to be set before this is called, since its id is read
  // through the pointer. colorName is only looked at during the call, so a view of a caller's
  // local string is enough.
  return UserAccount{.phone = std::move(phone),
                     .structureId = SessionState::shared()->currentStructure->id,
                     .firstName = std::move(firstName),
                     .lastName = std::move(lastName),
                     .profileImage = std::move(profileImage),
                     .role = role,
                     .color = argbHexText(nameColorArgb(colorName)),
                     .createAt = Clock::now(),
                     .lastConnectedAt = Clock::now(),
                     .password = std::move(password),
                     .accountNonExpired = true,
                     .accountNonLocked = true,
                     .credentialsNonExpired = true,
                     .enabled = true};
}

QCoro::Task<UserAccount> UserAccountServices::updateUser(UserAccount account) {
  const std::shared_ptr<UserAccountRepository> users = userAccount;
  co_return co_await users->updateLocalUser(std::move(account));
}

QCoro::Task<bool> UserAccountServices::deleteUser(UserAccount& account) {
  // Not a coroutine: the repository's task is returned directly, and account has to outlive it
  // because it is passed by reference.
  return userAccount->deleteUser(account);
}

}  // namespace zelvora
