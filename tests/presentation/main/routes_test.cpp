/*
 * Pins down which page paths each user role may open and where a user lands. Fixed tables check
 * the allow lists, the exact-path role check, the access check that also prints, and the home and
 * start pages. Most of these tests pass the role or session in directly and need no setup. The
 * last one calls the forms without that argument, which read the session from the process-wide
 * service locator, so its fixture removes that entry afterwards.
 */
#include "infrastructure/navigation/routes.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "core/service_locator.h"
#include "infrastructure/session/session_values.h"

namespace zelvora {
namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

constexpr UserRole M = UserRole::MANAGER;
constexpr UserRole G = UserRole::GERANT;
constexpr UserRole C = UserRole::COMPTABLE;
constexpr UserRole E = UserRole::EMPLOYER;

TEST(Routes, AllowListsHaveTheirSizesAndNoRepeats) {
  // The first pair is spelled out so the list has a type to deduce, and the braced ones convert to
  // it. The unsigned sizes match what size() returns. Adding or dropping a path for a role means
  // changing its number here.
  for (auto [role, size] : {std::pair{M, 82u}, {G, 80u}, {C, 38u}, {E, 11u}}) {
    const auto& list = Routes::allowList(role);
    EXPECT_EQ(list.size(), size) << enumName(role);
    // A set drops repeats, so its size falls below the expected one as soon as a path is listed
    // twice.
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), size) << enumName(role);
  }
  // No create page for an accountant ("/create" alone is a base path).
  for (const auto& path : Routes::allowList(C)) {
    // The test looks at the end of the path: "/clients/create" would fail here, while a path such
    // as "/category/create-category-unite" would pass.
    EXPECT_TRUE(path == "/create" || !path.ends_with("/create")) << path;
  }
}

TEST(Routes, RoleCheckTable) {
  struct Row {
    const char* path;
    bool manager, gerant, comptable, employer;
  };
  const Row rows[] = {
      {"/caisse", false, false, false, true},
      {"/devis", true, true, true, true},
      {"/comptabilite", true, true, true, false},
      {"/employers", true, true, true, false},
      {"/employers/create", true, false, false, false},
      {"/employers/details", true, false, true, false},
      {"/profile", true, true, true, false},
      {"/depenses/create", true, true, false, false},
      {"/factures", true, true, true, false},
      {"/factures/create", true, true, false, false},
      {"/reglages", true, true, false, false},
      {"/add-structure", true, true, false, false},
      {"/clients", true, true, false, false},
      {"/clients/create", true, true, false, false},
      {"/fournisseur", true, true, false, false},
      {"/presence", true, true, false, false},
      {"/category", true, true, false, false},
      {"/category/create-category-unite", true, true, false, false},
      {"/category/create", false, false, false, false},
      {"/plannings", true, true, true, true},
      {"/plannings/create", true, true, false, true},
      {"/plannings/details", true, true, true, false},
      {"/notes/create", true, true, false, true},
      {"/reglages/mes-structures", false, false, false, false},
      {"/mes-structures", true, true, false, false},
      {"/mes-structures/create", true, true, false, false},
      {"/mes-structures/details", true, true, false, false},
      {"/create/create", true, true, false, false},
      {"/details/details", true, true, true, false},
      {"/details", true, true, true, true},
      {"/mot-de-passe-oublie", true, true, true, true},
      // Exact, case-sensitive text: no query part, no trailing slash.
      {"/Caisse", false, false, false, false},
      {"/devis/", false, false, false, false},
      {"/devis?x=1", false, false, false, false},
      {"", false, false, false, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Routes::roleController(r.path, M), r.manager) << r.path;
    EXPECT_EQ(Routes::roleController(r.path, G), r.gerant) << r.path;
    EXPECT_EQ(Routes::roleController(r.path, C), r.comptable) << r.path;
    EXPECT_EQ(Routes::roleController(r.path, E), r.employer) << r.path;
    // Without a role each path is refused, even "/devis", which the table grants to all four
    // roles.
    EXPECT_FALSE(Routes::roleController(r.path, std::nullopt)) << r.path;
  }
}

// The query part is cut off before the check, so "/add-structure?isForCreate=true" is judged and
// printed as "/add-structure". roleController does no such cutting and refuses "/devis?x=1".
TEST(Routes, HaveRoleAccessJudgesThePathAndWritesTwoLines) {
  CaptureStdout();
  EXPECT_TRUE(Routes::haveRoleAccess("/add-structure?isForCreate=true", M));
  EXPECT_FALSE(Routes::haveRoleAccess("/add-structure?isForCreate=true", C));
  EXPECT_EQ(GetCapturedStdout(),
            "haveRoleAccess /add-structure\nhaveRoleAccess true\n"
            "haveRoleAccess /add-structure\nhaveRoleAccess false\n");
}

TEST(Routes, HomeByRole) {
  EXPECT_EQ(Routes::HOME(M), "/comptabilite");
  EXPECT_EQ(Routes::HOME(G), "/comptabilite");
  EXPECT_EQ(Routes::HOME(C), "/comptabilite");
  EXPECT_EQ(Routes::HOME(E), "/devis");
  EXPECT_EQ(Routes::HOME(std::nullopt), "/devis");
}

// Both the structure and the user must be set, otherwise the answer is "/login" whatever the role.
// With both set the page is the role's home, and a missing role gives "/devis".
TEST(Routes, InitialRouteBySessionState) {
  struct Row {
    bool structure, user;
    std::optional<UserRole> role;
    const char* expected;
  };
  const Row rows[] = {
      {false, false, std::nullopt, "/login"}, {false, false, M, "/login"},
      {true, false, M, "/login"},             {false, true, M, "/login"},
      {true, true, M, "/comptabilite"},       {true, true, G, "/comptabilite"},
      {true, true, C, "/comptabilite"},       {true, true, E, "/devis"},
      {true, true, std::nullopt, "/devis"},
  };
  for (const Row& r : rows) {
    SessionValues s;
    s.structureSet = r.structure;
    s.userSet = r.user;
    s.role = r.role;
    // Made-up lines let the output be compared exactly: the user's line comes first, then the
    // structure's, also when the answer is "/login".
    s.userLine = "UserAccount{id: 1}";
    s.structureLine = "Structure{id: 2}";
    CaptureStdout();
    EXPECT_EQ(Routes::initialRoute(s), r.expected);
    EXPECT_EQ(GetCapturedStdout(), "UserAccount{id: 1}\nStructure{id: 2}\n");
  }
}

// The forms without a session read the one registered in the service locator.
class RegisteredSessionTest : public testing::Test {
 protected:
  void TearDown() override { ServiceLocator::instance().remove<SessionView>(); }
};

TEST_F(RegisteredSessionTest, HomeFollowsTheCurrentRoleAtEachRead) {
  EXPECT_EQ(Routes::HOME(), "/devis");  // nothing registered: an empty session
  // With no session there is no role, so "/devis" is refused here although HOME has just named it.
  EXPECT_FALSE(Routes::roleController("/devis"));
  CaptureStdout();
  EXPECT_EQ(Routes::initialRoute(), "/login");
  GetCapturedStdout();

  auto session = std::make_shared<SessionValues>();
  session->role = E;
  // Registered under the interface type, the one TearDown removes. The test keeps its own pointer
  // to the same object, so a later role change needs no second put.
  ServiceLocator::instance().put<SessionView>(session);
  EXPECT_EQ(Routes::HOME(), "/devis");
  EXPECT_TRUE(Routes::roleController("/caisse"));
  // Log out, log in as a manager, same run.
  session->role = M;
  // The answers switch with the role alone, so neither of them may be remembered from the first
  // read: "/caisse" goes from allowed to refused.
  EXPECT_EQ(Routes::HOME(), "/comptabilite");
  EXPECT_FALSE(Routes::roleController("/caisse"));
}

}  // namespace
}  // namespace zelvora
