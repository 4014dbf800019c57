/*
 * Checks the navigation table and the lookups built on it, through Nav's static functions alone,
 * with no window or fixture. The first test fixes the order of the top pages and how children hang
 * under them. The later ones go from a route to its page or title, and from a role to the pages it
 * may search or reopen. Routes are compared as full paths, a parent's path followed by its
 * child's.
 */
#include "infrastructure/navigation/nav.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelvora {
namespace {

// Keeps the order of the pages, so comparing its result checks their sequence as well as their
// presence.
std::vector<std::string> paths(const std::vector<NamedPage>& pages) {
  std::vector<std::string> out;
  for (const auto& p : pages) out.push_back(p.path);
  return out;
}

bool contains(const std::vector<std::string>& list, const std::string& v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

TEST(Nav, TableOfPages) {
  const auto& routes = Nav::routes();
  EXPECT_EQ(paths(routes),
            (std::vector<std::string>{
                "/login",       "/register",       "/comptabilite", "/depenses",    "/factures",
                "/equipements", "/services",       "/employers",    "/notes",       "/profile",
                "/reglages",    "/add-structure",  "/devis",        "/commandes",   "/presence",
                "/clients",     "/mes-catalogues", "/catalogues",   "/fournisseur", "/plannings",
                "/category",    "/caisse"}));
  std::size_t children = 0;
  for (const NamedPage& top : routes) {
    EXPECT_FALSE(top.binding.empty()) << top.path;
    EXPECT_FALSE(top.screen.empty()) << top.path;
    for (const NamedPage& c : top.children) {
      // A child shares its parent's binding, so opening either one relies on the same set-up name.
      EXPECT_EQ(c.binding, top.binding) << top.path << c.path;
      ++children;
    }
  }
  EXPECT_EQ(children, 17u);
  // Positions follow the order compared above: 19 is "/plannings" and 20 is "/category". A page
  // inserted before them shifts these numbers too.
  EXPECT_EQ(routes[19].children.size(), 2u);
  EXPECT_EQ(routes[20].children.size(), 3u);
  EXPECT_EQ(routes[7].binding, routes[9].binding);  // "/employers" and "/profile"
}

TEST(Nav, FindPageIgnoresTheQueryPart) {
  const auto child = Nav::findPage("/reglages/mes-structures");
  ASSERT_TRUE(child);
  EXPECT_EQ(child->page->screen, "MesStructuresScreen");
  EXPECT_EQ(child->parent->path, "/reglages");
  // The path found is the full one, though the page is held under its parent.
  EXPECT_EQ(child->path, "/reglages/mes-structures");

  const auto withQuery = Nav::findPage("/add-structure?isForCreate=true");
  ASSERT_TRUE(withQuery);
  EXPECT_EQ(withQuery->path, "/add-structure");

  // Near misses: a child's segment without its parent, the mere beginning of a child's name
  // ("/category/create" against "/category/create-category-unite"), another letter case and a
  // trailing slash. The match is exact once the query is cut.
  for (const char* none : {"", "/", "/main", "/create", "/details", "/mes-structures",
                           "/category/create", "/DEVIS", "/devis/"}) {
    EXPECT_FALSE(Nav::findPage(none)) << none;
  }
}

TEST(Nav, TitleOfARoute) {
  // A route that leads to no page gives an empty title rather than an error, and a query changes
  // nothing.
  const std::pair<const char*, const char*> rows[] = {
      {"/category/create-category-unite", "Ajout d'une unite de mesure"},
      {"/category", "Gestion des category et unite"},
      {"/factures", "Factures/ Devis"},
      {"/factures/create", "Nouvelle recette"},
      {"/employers", "Collaborateur list"},  // translated with the English map
      {"/register", "Account creation"},
      {"/reglages/mes-structures", "Vos structures"},
      {"/plannings/details", "Details de la tache"},
      {"/caisse", "Caisse"},
      {"/add-structure?isForCreate=true", "Nouvelle structure"},
      {"/depenses/create?id=4", "Demande d'une depense"},
      {"/main", ""},
      {"", ""},
      {"/mes-structures", ""},
  };
  for (const auto& [route, title] : rows)
    EXPECT_EQ(Nav::getPageNameWithRoute(route), title) << route;
}

TEST(Nav, SearchListPerRole) {
  struct Row {
    std::optional<UserRole> role;
    std::size_t size;
  };
  // Sizes count parents and children together: EMPLOYER's 6 are four top pages plus
  // "/notes/create" and "/plannings/create". Without a role the list is empty.
  for (const Row& r :
       {Row{UserRole::MANAGER, 31}, Row{UserRole::GERANT, 31}, Row{UserRole::COMPTABLE, 19},
        Row{UserRole::EMPLOYER, 6}, Row{std::nullopt, 0}}) {
    const auto list = paths(Nav::searchPages(r.role));
    EXPECT_EQ(list.size(), r.size) << (r.role ? enumName(*r.role) : "none");
    // "/plannings/details" stays out even for EMPLOYER, whose list holds both "/plannings" and
    // "/plannings/create".
    for (const char* never :
         {"/login", "/register", "/catalogues", "/mes-catalogues", "/catalogues/create",
          "/mes-catalogues/create", "/plannings/details"}) {
      EXPECT_FALSE(contains(list, never)) << never;
    }
  }
  EXPECT_EQ(paths(Nav::searchPages(UserRole::EMPLOYER)),
            (std::vector<std::string>{"/notes", "/notes/create", "/devis", "/plannings",
                                      "/plannings/create", "/caisse"}));

  // A child enters with its parent, whatever the role list says of its full path.
  const auto comptable = Nav::searchPages(UserRole::COMPTABLE);
  const auto depense = std::find_if(comptable.begin(), comptable.end(), [](const NamedPage& p) {
    return p.path == "/depenses/create";
  });
  // Stops the test here, since the lines below dereference the iterator.
  ASSERT_NE(depense, comptable.end());
  EXPECT_EQ(depense->title, "Demande d'une depense");
  EXPECT_EQ(depense->screen, "AddDepenseScreen");
  EXPECT_TRUE(contains(paths(Nav::searchPages(UserRole::GERANT)), "/employers/create"));
  EXPECT_FALSE(contains(paths(comptable), "/clients"));
}

// Two conditions must both hold: the route finds a page, and the role allows it. A query does not
// count against it, and without a role even "/notes" stays shut.
TEST(Nav, StoredRouteOpensOnlyWhenItIsAPageAndAllowed) {
  struct Row {
    const char* route;
    std::optional<UserRole> role;
    bool opens;
  };
  const Row rows[] = {
      {"/notes", UserRole::EMPLOYER, true},
      {"/notes?id=3", UserRole::EMPLOYER, true},
      {"/plannings", UserRole::COMPTABLE, true},
      {"/depenses", UserRole::EMPLOYER, false},
      {"/depenses", UserRole::MANAGER, true},
      {"/main", UserRole::MANAGER, false},  // allowed, but no page
      {"", UserRole::MANAGER, false},
      {"https://example.invalid/", UserRole::MANAGER, false},
      {"/notes", std::nullopt, false},
  };
  for (const Row& r : rows) EXPECT_EQ(Nav::canOpenStoredRoute(r.route, r.role), r.opens) << r.route;
}

}  // namespace
}  // namespace zelvora
