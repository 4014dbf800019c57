/*
 * Pins the role-based access to navigation paths, so that a path gained, lost or reassigned in the
 * allow-lists makes the test fail. The expected side is a fixed table from path to role letters;
 * the actual side is rebuilt by asking Routes for one list per role and inverting those lists into
 * the same path-to-letters form. Both sides are then compared over the union of their paths. An
 * intended change of access therefore needs the matching table row changed with it.
 */
#include "infrastructure/navigation/routes.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace zelvora {
namespace {

// Who may open each path (M manager, G gerant, C comptable, E employer), as
// the four allow-lists stood when each page became one row.
constexpr std::pair<std::string_view, std::string_view> kWhoMayOpen[] = {
      {"/add-structure", "MG"},
      {"/add-structure/create", "MG"},
      {"/add-structure/details", "MG"},
      {"/caisse", "E"},
      {"/catalogues", "MGC"},
      {"/catalogues/create", "MG"},
      {"/catalogues/details", "MGC"},
      {"/category", "MG"},
      {"/category/create-category-produit", "MG"},
      {"/category/create-category-service", "MG"},
      {"/category/create-category-unite", "MG"},
      {"/clients", "MG"},
      {"/clients/create", "MG"},
      {"/clients/details", "MG"},
      {"/commandes", "MGC"},
      {"/commandes/create", "MG"},
      {"/commandes/details", "MGC"},
      {"/comptabilite", "MGC"},
      {"/comptabilite/create", "MG"},
      {"/comptabilite/details", "MGC"},
      {"/create", "MGC"},
      {"/create-category-produit", "MG"},
      {"/create-category-service", "MG"},
      {"/create-category-unite", "MG"},
      {"/create/create", "MG"},
      {"/create/details", "MGC"},
      {"/depenses", "MGC"},
      {"/depenses/create", "MG"},
      {"/depenses/details", "MGC"},
      {"/details", "MGCE"},
      {"/details/create", "MG"},
      {"/details/details", "MGC"},
      {"/devis", "MGCE"},
      {"/devis/create", "MG"},
      {"/devis/details", "MGC"},
      {"/employers", "MGC"},
      {"/employers/create", "M"},
      {"/employers/details", "MC"},
      {"/equipements", "MGC"},
      {"/equipements/create", "MG"},
      {"/equipements/details", "MGC"},
      {"/factures", "MGC"},
      {"/factures/create", "MG"},
      {"/factures/details", "MGC"},
      {"/fournisseur", "MG"},
      {"/fournisseur/create", "MG"},
      {"/fournisseur/details", "MG"},
      {"/login", "MGCE"},
      {"/login/create", "MG"},
      {"/login/details", "MGC"},
      {"/main", "MGCE"},
      {"/main/create", "MG"},
      {"/main/details", "MGC"},
      {"/mes-catalogues", "MGC"},
      {"/mes-catalogues/create", "MG"},
      {"/mes-catalogues/details", "MGC"},
      {"/mes-structures", "MG"},
      {"/mes-structures/create", "MG"},
      {"/mes-structures/details", "MG"},
      {"/mot-de-passe-oublie", "MGCE"},
      {"/mot-de-passe-oublie/create", "MG"},
      {"/mot-de-passe-oublie/details", "MGC"},
      {"/notes", "MGCE"},
      {"/notes/create", "MGE"},
      {"/notes/details", "MGC"},
      {"/plannings", "MGCE"},
      {"/plannings/create", "MGE"},
      {"/plannings/details", "MGC"},
      {"/presence", "MG"},
      {"/presence/create", "MG"},
      {"/presence/details", "MG"},
      {"/profile", "MGC"},
      {"/profile/create", "MG"},
      {"/profile/details", "MGC"},
      {"/register", "MGCE"},
      {"/register/create", "MG"},
      {"/register/details", "MGC"},
      {"/reglages", "MG"},
      {"/reglages/create", "MG"},
      {"/reglages/details", "MG"},
      {"/services", "MGC"},
      {"/services/create", "MG"},
      {"/services/details", "MGC"},
};

TEST(AllowLists, EachPathOpensForTheSameRolesAsBefore) {
  // The order here fixes the order of letters in the built strings, so it must match the table's
  // spelling: M, G, C, E. Swapping two entries would turn "MG" into "GM" and fail rows whose
  // access is unchanged. A role left out is never queried.
  const std::pair<UserRole, char> roles[] = {{UserRole::MANAGER, 'M'},
                                             {UserRole::GERANT, 'G'},
                                             {UserRole::COMPTABLE, 'C'},
                                             {UserRole::EMPLOYER, 'E'}};
  std::map<std::string, std::string> actual;
  for (const auto& [role, letter] : roles) {
    // The first role to list a path creates an empty string, and each later one appends to it. For
    // /employers/details, manager gives "M", gerant adds nothing and comptable makes it "MC". A
    // path repeated within one role's list would double its letter and fail the comparison.
    for (const std::string& path : Routes::allowList(role)) actual[path] += letter;
  }
  std::map<std::string, std::string> expected;
  // A path already in the map is kept as it is, so a second row for the same path would be
  // ignored; keep one row per path.
  for (const auto& [path, who] : kWhoMayOpen) expected.emplace(path, who);

  // Taking paths from both sides catches a route absent from the table as well as a row that no
  // role's list contains any more.
  std::set<std::string> paths;
  for (const auto& [path, _] : actual) paths.insert(path);
  for (const auto& [path, _] : expected) paths.insert(path);
  // Indexing a map that lacks the path yields an empty string, which differs from the other side's
  // letters. EXPECT_EQ lets the loop continue, so one run reports every differing path by name.
  for (const std::string& path : paths) EXPECT_EQ(actual[path], expected[path]) << path;
}

}  // namespace
}  // namespace zelvora
