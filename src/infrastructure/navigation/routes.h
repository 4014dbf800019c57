#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/models/ennum/user_role.h"
#include "infrastructure/session/session_view.h"

namespace zelvora {

// The role allow-lists and what is worked out from the current role: the role
// check, the home page and the start page.
class Routes {
 public:
  // Pages that the feature search never offers (nor their children).
  static constexpr std::array<std::string_view, 5> excludedSearchRoutes{
      "/login", "/register", "/catalogues", "/mes-catalogues", "/details"};

  // The paths a role may open, as the installed page table gives them.
  static const std::vector<std::string>& allowList(UserRole role);

  // True when `path` stands, by exact text equality, in the allow-list of
  // `role`; false for every path without a role.
  static bool roleController(std::string_view path, std::optional<UserRole> role);
  // The same for the current user's role.
  static bool roleController(std::string_view path);

  // roleController of `route` without its query part (from "?" on). Writes
  // "haveRoleAccess <route>" and "haveRoleAccess <true|false>".
  static bool haveRoleAccess(std::string_view route, std::optional<UserRole> role);
  static bool haveRoleAccess(std::string_view route);

  // "/comptabilite" for MANAGER, COMPTABLE and GERANT; "/devis" for any other
  // role or none.
  static std::string HOME(std::optional<UserRole> role);
  // From the current user's role, each time it is read.
  static std::string HOME();

  // The start page: HOME when the session has a structure and a user, else
  // "/login". Writes the user's and the structure's text forms first.
  static std::string initialRoute(const SessionView& session);
  static std::string initialRoute();

  // `route` without its query part.
  static std::string_view withoutQuery(std::string_view route);
};

}  // namespace zelvora
