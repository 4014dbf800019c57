#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the catalogues.
std::vector<PageRow> gestionCataloguesPageRows();

}  // namespace zelvora
