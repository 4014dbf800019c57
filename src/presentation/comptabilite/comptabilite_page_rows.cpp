#include "presentation/comptabilite/comptabilite_page_rows.h"

namespace zelvora {

std::vector<PageRow> comptabilitePageRows() {
  return {
      PageRow{
          .order = 30,
          .path = "/comptabilite",
          .title = "Comptabilite",
          .binding = "ComptabiliteControllerBinding",
          .screen = "ComptabiliteScreen",
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .menu = MenuEntry{"Comptabilite", "assets/icons/menu/add_chart.svg", "A", 10},
      },
  };
}

}  // namespace zelvora
