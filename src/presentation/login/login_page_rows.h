#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the sign-in.
std::vector<PageRow> loginPageRows();

}  // namespace zelvora
