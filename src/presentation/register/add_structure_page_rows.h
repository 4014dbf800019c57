#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the new structure form.
std::vector<PageRow> addStructurePageRows();

}  // namespace zelvora
