#include "domain/providers/session_state.h"

#include "core/service_locator.h"

namespace zelvora {

std::shared_ptr<SessionState> SessionState::shared() {
  ServiceLocator& locator = ServiceLocator::instance();
  if (auto registered = locator.find<SessionState>()) return registered;
  return locator.put(std::make_shared<SessionState>());
}

void SessionState::updateSessionStructureInfo(const Structure& structure) {
  // Lists stay shared with the source, as every field is assigned as it is.
  *currentStructure = structure;
}

void SessionState::updateUsersSessionInfo(const UserAccount& user) {
  auto address = std::move(currentUser->currentAddress);
  *currentUser = user;
  currentUser->currentAddress = std::move(address);
  // The session never holds credentials.
  currentUser->password.reset();
  currentUser->accessToken.reset();
  currentUser->refreshToken.reset();
}

}  // namespace zelvora
