/*
 * Holds the application's page rows in one process-wide store and gives PageTable a navigation
 * copy of them. The first page's rows can be installed early and are replaced once by the full
 * set, after which both install functions do nothing. registerInstalledPages reads the same store,
 * so it sees only the rows installed before it is called.
 */
#include "presentation/main/page_rows_table.h"

#include <utility>

#include "presentation/core/page_registry.h"

namespace zelvora {
namespace {

NavEntry navEntryOfRow(const PageRow& row) {
  NavEntry entry{.order = row.order,
                 .path = row.path,
                 .title = row.title,
                 .translateTitle = row.translateTitle,
                 .binding = row.binding,
                 .screen = row.screen,
                 .children = {},
                 .access = row.access};
  // A child entry carries only path, title and screen; its makeScreen stays in the row, where
  // registerInstalledPages reads it.
  for (const ChildRow& c : row.children) entry.children.push_back({c.path, c.title, c.screen});
  return entry;
}

struct InstalledRows {
  bool installed = false;
  std::vector<PageRow> rows;
};

InstalledRows& installedRowsStore() {
  // Built at the first call, so use during static initialization finds it ready.
  static InstalledRows store;
  return store;
}

void handOver(std::vector<PageRow> rows) {
  InstalledRows& store = installedRowsStore();
  store.rows = std::move(rows);
  std::vector<NavEntry> entries;
  // Read from the store, because `rows` has already been moved from.
  for (const PageRow& row : store.rows) entries.push_back(navEntryOfRow(row));
  PageTable::install(std::move(entries));
}

}  // namespace

void installPageRows(std::vector<PageRow> rows) {
  InstalledRows& store = installedRowsStore();
  if (store.installed) return;
  store.installed = true;
  handOver(std::move(rows));
}

void installFirstPageRows(std::vector<PageRow> rows) {
  // The flag stays false here, which is what lets installPageRows replace these rows later.
  if (installedRowsStore().installed) return;
  handOver(std::move(rows));
}

const std::vector<PageRow>& installedPageRows() { return installedRowsStore().rows; }

void registerInstalledPages(PageRegistry& registry) {
  for (const PageRow& row : installedPageRows()) {
    if (row.makeBinding) registry.setBinding(row.binding, row.makeBinding);
    if (row.makeScreen) registry.setScreen(row.screen, row.makeScreen);
    for (const ChildRow& c : row.children) {
      if (c.makeScreen) registry.setScreen(c.screen, c.makeScreen);
    }
  }
}

}  // namespace zelvora
