/*
 * Answers questions about the table of named pages: which page a route names, its title, which
 * pages a role can search and whether a stored route may be opened. It keeps no state of its own;
 * the lookups walk the two levels of PageTable's pages, a child's full path being its parent's
 * path followed by its own. Role decisions go to Routes.
 */
#include "infrastructure/navigation/nav.h"

#include <algorithm>

#include "infrastructure/navigation/page_table.h"
#include "infrastructure/navigation/routes.h"

namespace zelvora {
namespace {

bool excluded(std::string_view path) {
  const auto& list = Routes::excludedSearchRoutes;
  return std::find(list.begin(), list.end(), path) != list.end();
}

}  // namespace

const std::vector<NamedPage>& Nav::routes() { return PageTable::pages(); }

std::optional<PageMatch> Nav::findPage(std::string_view route) {
  const std::string_view path = Routes::withoutQuery(route);
  for (const NamedPage& top : routes()) {
    // The match points into the installed page table, so its pointers hold only until
    // PageTable::install drops the pages.
    if (top.path == path) return PageMatch{&top, nullptr, top.path};
    for (const NamedPage& c : top.children) {
      if (top.path + c.path == path) return PageMatch{&c, &top, top.path + c.path};
    }
  }
  return std::nullopt;
}

std::string Nav::getPageNameWithRoute(std::string_view route) {
  const std::string_view path = Routes::withoutQuery(route);
  std::optional<std::string> candidate;
  for (const NamedPage& top : routes()) {
    // A top-level match is just a candidate, since a child with the same full path wins wherever
    // it stands; findPage returns the first match in table order instead.
    if (top.path == path) candidate = top.title;
    for (const NamedPage& c : top.children) {
      if (top.path + c.path == path) return c.title;
    }
  }
  return candidate.value_or("");
}

std::vector<NamedPage> Nav::searchPages(std::optional<UserRole> role) {
  std::vector<NamedPage> out;
  for (const NamedPage& top : routes()) {
    if (excluded(top.path)) continue;
    const bool allowed = Routes::roleController(top.path, role);
    if (allowed) out.push_back(top);
    for (const NamedPage& c : top.children) {
      // A child is listed on its parent's permission, and the exclusion looks at its own part of
      // the path: a child "/details" is left out under any parent.
      if (excluded(c.path) || !allowed) continue;
      out.push_back(NamedPage{top.path + c.path, c.title, c.binding, c.screen, {}});
    }
  }
  return out;
}

bool Nav::canOpenStoredRoute(std::string_view route, std::optional<UserRole> role) {
  const auto match = findPage(route);
  // The matched path has lost its query, which the exact comparison with the allow-list needs.
  return match && Routes::roleController(match->path, role);
}

}  // namespace zelvora
