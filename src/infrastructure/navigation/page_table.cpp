/*
 * Holds the one table of page rows and derives two things from it: the page tree and an allow-list
 * of paths for each role. Install sorts the rows and builds the allow-lists at once, while the
 * pages wait for their first read, when their titles are translated. The accessors return
 * references into this shared state, and another install replaces what they refer to.
 */
#include "infrastructure/navigation/page_table.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>

#include "core/translation_store.h"

namespace zelvora {
namespace {

// Each role's numeric value serves as an index into allowLists, so the roles listed here must have
// the values 0 to 3; a role added to the enumeration needs an entry here too.
constexpr std::array<UserRole, 4> kRoles{UserRole::MANAGER, UserRole::EMPLOYER, UserRole::COMPTABLE,
                                         UserRole::GERANT};

struct Table {
  std::vector<NavEntry> entries;
  std::array<std::vector<std::string>, kRoles.size()> allowLists;
  std::optional<std::vector<NamedPage>> pages;  // built at the first read
};

Table& table() {
  static Table t;
  return t;
}

std::string title(const std::string& key, bool translate) { return translate ? tr(key) : key; }

std::vector<NamedPage> buildPages(const std::vector<NavEntry>& entries) {
  std::vector<NamedPage> pages;
  for (const NavEntry& e : entries) {
    if (e.screen.empty()) continue;
    NamedPage page{e.path, title(e.title, e.translateTitle), e.binding, e.screen, {}};
    for (const NavChild& c : e.children) {
      // A child has no flag like translateTitle, so its title is always taken as a translation
      // key.
      page.children.push_back(NamedPage{c.path, tr(c.title), e.binding, c.screen, {}});
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

std::vector<std::string> buildAllowList(const std::vector<NavEntry>& entries, UserRole role) {
  std::vector<std::string> out;
  // The set catches repeats while the vector keeps row order: row "/a" with suffix "/b" and a
  // later row "/a/b" with an empty suffix give one entry, at the first one's place.
  std::set<std::string, std::less<>> seen;
  for (const NavEntry& e : entries) {
    for (const PathAccess& a : e.access) {
      if (!a.roles.contains(role)) continue;
      std::string path = e.path + a.suffix;
      if (seen.insert(path).second) out.push_back(std::move(path));
    }
  }
  return out;
}

}  // namespace

void PageTable::install(std::vector<NavEntry> entries) {
  // The sort is stable, so rows with equal order keep the sequence in which they were passed in.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const NavEntry& a, const NavEntry& b) { return a.order < b.order; });
  Table& t = table();
  t.entries = std::move(entries);
  for (std::size_t i = 0; i < kRoles.size(); ++i) {
    t.allowLists[static_cast<std::size_t>(kRoles[i])] = buildAllowList(t.entries, kRoles[i]);
  }
  // The old pages came from the former rows; dropping them makes the next read build and translate
  // afresh.
  t.pages.reset();
}

const std::vector<NavEntry>& PageTable::entries() { return table().entries; }

const std::vector<NamedPage>& PageTable::pages() {
  Table& t = table();
  if (!t.pages) t.pages = buildPages(t.entries);
  return *t.pages;
}

const std::vector<std::string>& PageTable::allowList(UserRole role) {
  // at() throws std::out_of_range for a role whose value lies beyond the array.
  return table().allowLists.at(static_cast<std::size_t>(role));
}

}  // namespace zelvora
