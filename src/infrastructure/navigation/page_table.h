#pragma once

#include <string>
#include <vector>

#include "domain/models/ennum/user_role.h"
#include "infrastructure/navigation/named_page.h"
#include "infrastructure/navigation/role_set.h"

namespace zelvora {

// Who may open the row's path followed by `suffix` ("" for the row's own
// path); a page may stand there or not.
struct PathAccess {
  std::string suffix;
  RoleSet roles;
};

// A page opened under its parent's path followed by its own; it takes its
// parent's binding.
struct NavChild {
  std::string path;
  std::string title;  // translation key
  std::string screen;
};

// What the navigation layer keeps of one page row: the page (none when
// `screen` is empty: the path only stands in the allow-lists) and who may open
// which path under it.
struct NavEntry {
  int order = 0;  // place of the page in the table, smallest first
  std::string path;
  std::string title;  // translation key
  bool translateTitle = true;
  std::string binding;
  std::string screen;
  std::vector<NavChild> children;
  std::vector<PathAccess> access;
};

// The rows of the named pages. The navigation layer knows no feature: start-up
// installs the rows the features declare, before any page opens.
class PageTable {
 public:
  // Replaces the rows; the pages and allow-lists are worked out again.
  static void install(std::vector<NavEntry> entries);
  static const std::vector<NavEntry>& entries();

  // The pages in order, their titles translated in the locale in force at the
  // first call after install.
  static const std::vector<NamedPage>& pages();

  // The paths `role` may open, each once, in row order.
  static const std::vector<std::string>& allowList(UserRole role);
};

}  // namespace zelvora
