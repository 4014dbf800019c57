/*
 * Hands out the one session object through the service locator and overwrites its structure and
 * user in place, so that whoever holds their pointers sees the new values.
 */
#include "domain/providers/session_state.h"

#include <atomic>

#include "core/service_locator.h"

namespace zelvora {

std::shared_ptr<SessionState> SessionState::shared() {
  ServiceLocator& locator = ServiceLocator::instance();
  if (auto registered = locator.find<SessionState>()) return registered;
  return locator.put(std::make_shared<SessionState>());
}

std::uint64_t SessionState::nextSessionNumber() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

void SessionState::updateSessionStructureInfo(const Structure& structure) {
  // The ids are compared before the copy overwrites the old one; an unchanged id, as when a record
  // is merely refreshed, keeps the session number.
  if (structure.id != currentStructure->id) sessionNumber_ = nextSessionNumber();
  // Lists stay shared with the source, as every field is assigned as it is.
  *currentStructure = structure;
}

void SessionState::updateUsersSessionInfo(const UserAccount& user) {
  if (user.id != currentUser->id) sessionNumber_ = nextSessionNumber();
  // Taken out first, as the whole-record assignment below would overwrite it.
  auto address = std::move(currentUser->currentAddress);
  *currentUser = user;
  currentUser->currentAddress = std::move(address);
  // The session never holds credentials.
  currentUser->password.reset();
  currentUser->accessToken.reset();
  currentUser->refreshToken.reset();
}

}  // namespace zelvora
