#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the cash desk.
std::vector<PageRow> gestionCaissePageRows();

}  // namespace zelvora
