/*
 * Installs small navigation tables and checks what the pages and the per-role allow lists make of
 * them. PageTable::install feeds both sides: Nav serves the ordered pages and Routes answers which
 * paths a role may open. The installed table is shared static state, so each test installs its own
 * before reading anything.
 */
#include "infrastructure/navigation/page_table.h"

#include <gtest/gtest.h>

#include "infrastructure/navigation/nav.h"
#include "infrastructure/navigation/routes.h"

namespace zelvora {
namespace {

std::vector<std::string> paths(const std::vector<NamedPage>& pages) {
  std::vector<std::string> out;
  for (const NamedPage& p : pages) out.push_back(p.path);
  return out;
}

// Rows given out of order, a path without a page, a path allowed twice.
std::vector<NavEntry> smallTable() {
  // Sorting by order puts /factures (10) before /employers (20). /main has access rows but no
  // screen, so it counts for the allow lists without becoming a page.
  return {
      NavEntry{.order = 20,
               .path = "/employers",
               .title = "liste des collaborateurs",
               .binding = "UserBinding",
               .screen = "UserScreen",
               .children = {{"/create", "Nouvelle note", "AddUserScreen"}},
               .access = {{"", kManager | kComptable}, {"/create", kManager}}},
      NavEntry{.path = "/main", .access = {{"", kEveryRole}, {"/details", kEmployer}}},
      NavEntry{.order = 10,
               .path = "/factures",
               .title = "liste des collaborateurs",
               .translateTitle = false,
               .binding = "FactureBinding",
               .screen = "FactureScreen",
               .access = {{"", kManager}, {"", kManager | kGerant}}},
  };
}

TEST(PageTable, PagesInOrderWithoutPathOnlyRows) {
  PageTable::install(smallTable());
  const auto& pages = Nav::routes();
  EXPECT_EQ(paths(pages), (std::vector<std::string>{"/factures", "/employers"}));
  EXPECT_EQ(pages[0].title, "liste des collaborateurs");  // shown as written
  EXPECT_EQ(pages[1].title, "Collaborateur list");        // translated
  ASSERT_EQ(pages[1].children.size(), 1u);
  // The child row names no binding and takes its parent's; its path is likewise joined to the
  // parent's, giving /employers/create.
  EXPECT_EQ(pages[1].children[0].binding, "UserBinding");
  EXPECT_EQ(pages[1].children[0].title, "Nouvelle note");
  EXPECT_EQ(Nav::findPage("/employers/create")->path, "/employers/create");
  EXPECT_FALSE(Nav::findPage("/main"));
}

TEST(PageTable, AllowListsGatherEveryRowsPathsOnce) {
  PageTable::install(smallTable());
  struct Row {
    UserRole role;
    std::vector<std::string> paths;
  };
  // The manager matches both access rows of /factures but gets the path once; the second row alone
  // admits GERANT. Only EMPLOYER gets /main/details, since a sub-path has its own roles.
  const Row rows[] = {
      {UserRole::MANAGER, {"/main", "/factures", "/employers", "/employers/create"}},
      {UserRole::GERANT, {"/main", "/factures"}},
      {UserRole::COMPTABLE, {"/main", "/employers"}},
      {UserRole::EMPLOYER, {"/main", "/main/details"}},
  };
  for (const Row& r : rows) EXPECT_EQ(Routes::allowList(r.role), r.paths) << enumName(r.role);

  // A new table replaces the old one.
  PageTable::install({NavEntry{.path = "/caisse", .access = {{"", kEmployer}}}});
  // The /caisse row has no screen, so no page remains, and its access names only kEmployer, which
  // leaves the manager's list empty.
  EXPECT_TRUE(Nav::routes().empty());
  EXPECT_TRUE(Routes::allowList(UserRole::MANAGER).empty());
  EXPECT_TRUE(Routes::roleController("/caisse", UserRole::EMPLOYER));
  EXPECT_FALSE(Routes::roleController("/main", UserRole::EMPLOYER));
}

}  // namespace
}  // namespace zelvora
