#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/models/ennum/user_role.h"
#include "infrastructure/navigation/named_page.h"

namespace zelvora {

// A page of the table found by its route.
struct PageMatch {
  const NamedPage* page = nullptr;
  const NamedPage* parent = nullptr;  // set for a child page
  std::string path;                   // the full path
};

// The table of named pages.
class Nav {
 public:
  // The top-level pages of the installed page table, in order, with the
  // titles translated in the locale in force at the first call.
  static const std::vector<NamedPage>& routes();

  // The page registered under `route` (a top-level path or a child's full
  // path), the query part ignored; nullopt when there is none.
  static std::optional<PageMatch> findPage(std::string_view route);

  // The title of the page registered under `route`, the query part ignored;
  // "" when there is none.
  static std::string getPageNameWithRoute(std::string_view route);

  // The pages the feature search offers to `role`: each top-level page that
  // the role may open, and each child of a page that the role may open, under
  // its full path; pages and children whose own path is excluded are left out.
  static std::vector<NamedPage> searchPages(std::optional<UserRole> role);

  // Whether a route that comes from stored data (a notification's route) may
  // be opened: it names a page of the table and the role may open it.
  static bool canOpenStoredRoute(std::string_view route, std::optional<UserRole> role);
};

}  // namespace zelvora
