/*
 * Supplies three rows that hold only a path and the roles admitted to it and its sub-paths, with
 * no title, screen or binding.
 */
#include "presentation/main/main_page_rows.h"

namespace zelvora {

// /main and /details carry identical access; /create differs in its empty sub-path, which admits
// three roles instead of every role.
std::vector<PageRow> mainPageRows() {
  // Paths with no page: they only stand in the allow-lists.
  return {
      PageRow{
          .path = "/main",
          .access = {{"", kEveryRole},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
      },
      PageRow{
          .path = "/create",
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
      },
      PageRow{
          .path = "/details",
          .access = {{"", kEveryRole},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
      },
  };
}

}  // namespace zelvora
