#pragma once

#include <optional>
#include <string>

#include "domain/models/ennum/user_role.h"
#include "domain/models/user_account.h"

namespace zelvora {

// What the shell reads of the signed-in state: the current structure and the
// current user as the session holds them at the moment of the call. The
// session registers its implementation in the service locator under this type.
class SessionView {
 public:
  virtual ~SessionView() = default;

  // The current structure has an id.
  virtual bool hasStructure() const = 0;
  // The current user has an id.
  virtual bool hasUser() const = 0;
  virtual std::optional<UserRole> userRole() const = 0;
  // The current user's colour, hexadecimal ARGB text.
  virtual std::optional<std::string> userColor() const = 0;
  // The current structure's currency code.
  virtual std::optional<std::string> currencyCode() const = 0;
  // The current structure's name.
  virtual std::optional<std::string> structureName() const { return std::nullopt; }
  // A copy of the current user; nullopt when the session holds none.
  virtual std::optional<UserAccount> currentUser() const { return std::nullopt; }
  // Text forms for the console: the user's without its password and tokens, both
  // without the account code.
  virtual std::string userText() const = 0;
  virtual std::string structureText() const = 0;

  // The session registered in the service locator, or an empty session (no
  // structure, no user) when none is registered.
  static const SessionView& current();
};

}  // namespace zelvora
