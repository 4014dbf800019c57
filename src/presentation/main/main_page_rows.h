#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the shell.
std::vector<PageRow> mainPageRows();

}  // namespace zelvora
