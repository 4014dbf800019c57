#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the tasks.
std::vector<PageRow> gestionTachesPageRows();

}  // namespace zelvora
