#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the products.
std::vector<PageRow> gestionEquipementsPageRows();

}  // namespace zelvora
