/*
 * Builds the single page row for adding a structure, with the same two access flags, joined by
 * bitwise or, on its base, create and details paths.
 */
#include "presentation/add_structure/add_structure_page_rows.h"

namespace zelvora {

std::vector<PageRow> addStructurePageRows() {
  return {
      PageRow{
          .order = 120,
          .path = "/add-structure",
          .title = "Nouvelle structure",
          .binding = "AddStructureControllerBinding",
          .screen = "AddStructureScreen",
          .access = {{"", kManager | kGerant},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant}},
      },
  };
}

}  // namespace zelvora
