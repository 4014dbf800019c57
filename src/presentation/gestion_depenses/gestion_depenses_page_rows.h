#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the expenses.
std::vector<PageRow> gestionDepensesPageRows();

}  // namespace zelvora
