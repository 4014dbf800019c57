#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the point of sale.
std::vector<PageRow> ventePageRows();

}  // namespace zelvora
