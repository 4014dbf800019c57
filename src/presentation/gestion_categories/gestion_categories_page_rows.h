#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the categories and units.
std::vector<PageRow> gestionCategoriesPageRows();

}  // namespace zelvora
