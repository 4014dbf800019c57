#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the clients.
std::vector<PageRow> gestionClientPageRows();

}  // namespace zelvora
