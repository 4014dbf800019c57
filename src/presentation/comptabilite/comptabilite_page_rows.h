#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the accounting dashboard.
std::vector<PageRow> comptabilitePageRows();

// Registers the dashboard's controller for the session unless one is
// registered (one of the permanent controllers).
void registerComptabiliteController();

}  // namespace zelvora
