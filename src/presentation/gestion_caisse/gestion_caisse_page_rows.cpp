#include "presentation/gestion_caisse/gestion_caisse_page_rows.h"

namespace zelvora {

std::vector<PageRow> gestionCaissePageRows() {
  return {
      PageRow{
          .order = 220,
          .path = "/caisse",
          .title = "Caisse",
          .binding = "GestionCaisseControllerBinding",
          .screen = "GestionCaisseScreen",
          .access = {{"", kEmployer}},
          .menu = MenuEntry{"Caisse", "assets/icons/menu/add_chart.svg", "A", 20},
      },
  };
}

}  // namespace zelvora
