/*
 * Copies changed structure, user and contact details into shared records, and stores the first two
 * through their repositories. The session is updated first; the store is then given the session's
 * record rather than the argument, provided that record has an id. A colour change is carried out
 * as an update of the whole account through updateUsersInfo.
 */
#include "infrastructure/session/session_records.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/service_locator.h"
#include "domain/providers/session_state.h"
#include "domain/providers/structure_repository_impl.h"
#include "domain/providers/user_account_repository_impl.h"

namespace zelvora {

// Taken by value, so the record lives in the coroutine frame whatever becomes of the caller's own.
QCoro::Task<> updateStructureInfo(Structure structure) {
  const std::shared_ptr<SessionState> session = SessionState::shared();
  session->updateSessionStructureInfo(structure);
  if (!session->currentStructure->id) co_return;
  const auto repository = sharedRepository<StructureRepository, StructureRepositoryImpl>();
  co_await repository->updateStructure(*session->currentStructure);
}

QCoro::Task<> updateUsersInfo(UserAccount user) {
  const std::shared_ptr<SessionState> session = SessionState::shared();
  // The session drops it; the store turns it into the device's hash.
  const std::optional<std::string> password = std::move(user.password);
  session->updateUsersSessionInfo(user);
  if (!session->currentUser->id) co_return;
  const auto repository = sharedRepository<UserAccountRepository, UserAccountRepositoryImpl>();
  // The password goes back on a copy only, so the session's record is not given it.
  UserAccount toStore = *session->currentUser;
  toStore.password = password;
  const UserAccount saved = co_await repository->updateLocalUser(std::move(toStore));
  // The update time set by the store is copied back, so the session does not keep the one from
  // before the save.
  session->currentUser->updateAt = saved.updateAt;
}

QCoro::Task<> updateUsersColor(std::string color) {
  const std::shared_ptr<SessionState> session = SessionState::shared();
  // The session's account is the fallback, used when it has no id or the store holds no record
  // under that id.
  UserAccount account = *session->currentUser;
  if (account.id) {
    const auto repository = sharedRepository<UserAccountRepository, UserAccountRepositoryImpl>();
    if (std::optional<UserAccount> stored = repository->getUserById(*account.id)) {
      account = std::move(*stored);
    }
  }
  account.color = std::move(color);
  co_await updateUsersInfo(std::move(account));
}

void updateContactUsInfo(const ContactUsConfig& config) {
  ServiceLocator& locator = ServiceLocator::instance();
  // A registered record is overwritten in place rather than replaced, so whoever already holds it
  // sees the new values.
  std::shared_ptr<ContactUsConfig> shared = locator.find<ContactUsConfig>();
  if (!shared) shared = locator.put(std::make_shared<ContactUsConfig>());
  *shared = config;
}

}  // namespace zelvora
