#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the collaborators and the profile.
std::vector<PageRow> gestionCollaborateursPageRows();

}  // namespace zelvora
