#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "domain/models/structure.h"
#include "domain/models/user_account.h"

namespace zelvora {

// The signed-in state: the current structure and the current user, one shared
// instance each. Their identity never changes; a newer copy is written into
// them field by field. The session work fills them at start-up and login.
class SessionState {
 public:
  SessionState()
      : currentStructure(std::make_shared<Structure>()),
        currentUser(std::make_shared<UserAccount>()) {}

  // The instance registered in the service locator (an empty one is
  // registered on first use).
  static std::shared_ptr<SessionState> shared();

  const std::shared_ptr<Structure> currentStructure;
  const std::shared_ptr<UserAccount> currentUser;

  // Copies every field of `structure` into the current structure.
  void updateSessionStructureInfo(const Structure& structure);
  // Copies every field of `user` into the current user but `currentAddress`,
  // which the current user keeps, and the password and tokens, which it never holds.
  void updateUsersSessionInfo(const UserAccount& user);

  // The account reference every new record carries: the current user's.
  const std::optional<std::string>& accountReference() const { return currentUser->apiObjetId; }

  // Changes whenever the current user's or structure's id changes (a sign-in,
  // a structure switch, a logout); never the same twice in the process.
  std::uint64_t sessionNumber() const { return sessionNumber_; }

 private:
  static std::uint64_t nextSessionNumber();
  std::uint64_t sessionNumber_ = nextSessionNumber();
};

}  // namespace zelvora
