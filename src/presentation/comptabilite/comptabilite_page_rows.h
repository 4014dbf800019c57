#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the accounting dashboard.
std::vector<PageRow> comptabilitePageRows();

}  // namespace zelvora
