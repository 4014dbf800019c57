#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the notes.
std::vector<PageRow> gestionNotesPageRows();

}  // namespace zelvora
