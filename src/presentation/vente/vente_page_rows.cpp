#include "presentation/vente/vente_page_rows.h"

namespace zelvora {

std::vector<PageRow> ventePageRows() {
  return {
      PageRow{
          .order = 130,
          .path = "/devis",
          .title = "Ventes/ Facture",
          .binding = "VenteControllerBinding",
          .screen = "VenteScreen",
          .access = {{"", kEveryRole},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .menu = MenuEntry{"Ventes", "assets/icons/menu/app_registration.svg", "A", 30},
      },
  };
}

}  // namespace zelvora
