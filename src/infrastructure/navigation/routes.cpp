#include "infrastructure/navigation/routes.h"

#include <algorithm>
#include <array>

#include "core/log.h"

namespace zelvora {
namespace {

using Paths = std::vector<std::string>;

// Base paths of the managers' lists; each of the first 25 also comes with
// "/create" and "/details" after it.
constexpr std::array<std::string_view, 29> kManagerBase{
    "/mot-de-passe-oublie", "/login", "/main", "/register", "/create", "/details", "/reglages",
    "/profile", "/mes-catalogues", "/catalogues", "/employers", "/clients", "/equipements",
    "/devis", "/plannings", "/comptabilite", "/factures", "/depenses", "/commandes", "/services",
    "/mes-structures", "/fournisseur", "/add-structure", "/notes", "/presence",
    // No "/create" or "/details" after these four.
    "/category", "/create-category-produit", "/create-category-service",
    "/create-category-unite"};
constexpr std::size_t kManagerBaseWithChildren = 25;

Paths managerList() {
  Paths out(kManagerBase.begin(), kManagerBase.end());
  out.insert(out.end(), {"/category/create-category-produit", "/category/create-category-service",
                         "/category/create-category-unite"});
  for (const char* child : {"/create", "/details"}) {
    for (std::size_t i = 0; i < kManagerBaseWithChildren; ++i) {
      out.push_back(std::string(kManagerBase[i]) + child);
    }
  }
  return out;
}

Paths gerantList() {
  Paths out = managerList();
  std::erase_if(out, [](const std::string& p) {
    return p == "/employers/create" || p == "/employers/details";
  });
  return out;
}

Paths comptableList() {
  const Paths base{"/mot-de-passe-oublie", "/login", "/main", "/register", "/create",
                   "/details", "/profile", "/mes-catalogues", "/catalogues", "/employers",
                   "/equipements", "/devis", "/plannings", "/comptabilite", "/factures",
                   "/depenses", "/commandes", "/services", "/notes"};
  Paths out = base;
  for (const auto& p : base) out.push_back(p + "/details");
  return out;
}

Paths employerList() {
  return {"/mot-de-passe-oublie", "/login",   "/main",   "/register",
          "/devis",               "/plannings", "/notes", "/caisse",
          "/details",             "/plannings/create",    "/notes/create"};
}

}  // namespace

const std::vector<std::string>& Routes::allowList(UserRole role) {
  static const Paths manager = managerList();
  static const Paths gerant = gerantList();
  static const Paths comptable = comptableList();
  static const Paths employer = employerList();
  switch (role) {
    case UserRole::MANAGER:
      return manager;
    case UserRole::GERANT:
      return gerant;
    case UserRole::COMPTABLE:
      return comptable;
    case UserRole::EMPLOYER:
      return employer;
  }
  static const Paths none;
  return none;
}

bool Routes::roleController(std::string_view path, std::optional<UserRole> role) {
  if (!role) return false;
  const Paths& list = allowList(*role);
  return std::find(list.begin(), list.end(), path) != list.end();
}

bool Routes::roleController(std::string_view path) {
  return roleController(path, SessionView::current().userRole());
}

std::string_view Routes::withoutQuery(std::string_view route) {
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
