#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the services.
std::vector<PageRow> gestionServicesPageRows();

}  // namespace zelvora
