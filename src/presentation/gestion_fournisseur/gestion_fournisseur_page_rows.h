#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the suppliers.
std::vector<PageRow> gestionFournisseurPageRows();

}  // namespace zelvora
