#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the orders.
std::vector<PageRow> gestionCommandesPageRows();

}  // namespace zelvora
