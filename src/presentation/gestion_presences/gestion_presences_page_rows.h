#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the attendance.
std::vector<PageRow> gestionPresencesPageRows();

}  // namespace zelvora
