#pragma once

#include <optional>
#include <string>
#include <vector>

#include "infrastructure/navigation/page_table.h"
#include "presentation/core/page_registry.h"

namespace zelvora {

// A page's entry in the side menu, shown to the roles that may open the page.
struct MenuEntry {
  std::string label;
  std::string icon;   // asset path
  std::string group;  // a separator stands between two groups
  int order = 0;      // place in the menu, smallest first
};

// A page opened under its parent's path followed by its own; it takes its
// parent's binding.
struct ChildRow {
  std::string path;
  std::string title;  // translation key
  std::string screen;
  ScreenFactory makeScreen;  // unset: the not-found page
};

// One page: everything the application knows of it, declared in its feature's
// folder. A row without a screen is a path that only stands in the
// allow-lists.
struct PageRow {
  int order = 0;  // place in the page table (and the feature search), smallest first
  std::string path;
  std::string title;  // translation key
  bool translateTitle = true;
  std::string binding;
  BindingFactory makeBinding;  // unset: registers nothing
  std::string screen;
  ScreenFactory makeScreen;  // unset: the not-found page in its frame
  std::vector<PathAccess> access;
  std::optional<MenuEntry> menu;
  std::vector<ChildRow> children;
};

}  // namespace zelvora
