/*
 * Decides from a role what may be opened and where a session starts. Paths are compared with the
 * allow-lists PageTable builds, so its rows must be installed before a check can succeed. The
 * overloads without a role or session read SessionView::current() at each call and pass the result
 * on, so a change of user shows at the next call.
 */
#include "infrastructure/navigation/routes.h"

#include <algorithm>

#include "core/log.h"
#include "infrastructure/navigation/page_table.h"

namespace zelvora {

const std::vector<std::string>& Routes::allowList(UserRole role) {
  return PageTable::allowList(role);
}

bool Routes::roleController(std::string_view path, std::optional<UserRole> role) {
  if (!role) return false;
  const std::vector<std::string>& list = allowList(*role);
  // The whole text must match, case and trailing slash included; a query left on the path would
  // make the check fail.
  return std::find(list.begin(), list.end(), path) != list.end();
}

bool Routes::roleController(std::string_view path) {
  return roleController(path, SessionView::current().userRole());
}

std::string_view Routes::withoutQuery(std::string_view route) {
  // Without a "?" find gives npos and substr keeps the whole route; "/devis?id=3" gives "/devis".
  // The result is a view into the caller's text and must not outlive it.
  return route.substr(0, route.find('?'));
}

bool Routes::haveRoleAccess(std::string_view route, std::optional<UserRole> role) {
  const std::string_view path = withoutQuery(route);
  logLine("haveRoleAccess " + std::string(path));
  const bool allowed = roleController(path, role);
  logLine(std::string("haveRoleAccess ") + (allowed ? "true" : "false"));
  return allowed;
}

bool Routes::haveRoleAccess(std::string_view route) {
  return haveRoleAccess(route, SessionView::current().userRole());
}

std::string Routes::HOME(std::optional<UserRole> role) {
  // An absent role equals none of the three and falls through to the last return.
  if (role == UserRole::MANAGER || role == UserRole::COMPTABLE || role == UserRole::GERANT) {
    return "/comptabilite";
  }
  return "/devis";
}

std::string Routes::HOME() { return HOME(SessionView::current().userRole()); }

std::string Routes::initialRoute(const SessionView& session) {
  logLine(session.userText());
  logLine(session.structureText());
  if (session.hasStructure() && session.hasUser()) return HOME(session.userRole());
  return "/login";
}

std::string Routes::initialRoute() { return initialRoute(SessionView::current()); }

}  // namespace zelvora
