#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

class PageRegistry;

// The page rows the frame shows, handed over by the application's
// composition root (src/app), which alone knows every feature. The frame
// never names a feature itself.

// Keeps `rows` and hands the navigation layer their page table; later calls
// do nothing.
void installPageRows(std::vector<PageRow> rows);

// Until installPageRows, the rows of the first page alone (drawn before the others are
// installed); nothing once installPageRows ran.
void installFirstPageRows(std::vector<PageRow> rows);

// The rows installed; the first page's or none before installPageRows.
const std::vector<PageRow>& installedPageRows();

// Sets the bindings and screens the installed rows give; the pages without
// them open the not-found page.
void registerInstalledPages(PageRegistry& registry);

}  // namespace zelvora
