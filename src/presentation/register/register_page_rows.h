#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of registration, the settings and the structures list.
std::vector<PageRow> registerPageRows();

}  // namespace zelvora
