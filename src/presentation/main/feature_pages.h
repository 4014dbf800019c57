#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

class PageRegistry;

// Every page row of the application: each feature's rows in turn.
const std::vector<PageRow>& featurePageRows();

// Hands the navigation layer the page table of the rows; later calls do
// nothing.
void installFeaturePages();

// Installs the page table, then sets the bindings and screens the rows give;
// the pages without them open their placeholder.
void registerFeaturePages(PageRegistry& registry);

}  // namespace zelvora
