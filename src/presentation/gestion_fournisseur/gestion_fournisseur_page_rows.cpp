#include "presentation/gestion_fournisseur/gestion_fournisseur_page_rows.h"

namespace zelvora {

std::vector<PageRow> gestionFournisseurPageRows() {
  return {
      PageRow{
          .order = 190,
          .path = "/fournisseur",
          .title = "Gestion des fournisseurs",
          .binding = "GestionFournisseurControllerBinding",
          .screen = "GestionFournisseurScreen",
          .access = {{"", kManager | kGerant},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant}},
          .menu = MenuEntry{"Fournisseurs", "assets/icons/menu/factory.svg", "B", 100},
          .children = {{.path = "/create",
                        .title = "Ajout d'un fournisseur",
                        .screen = "AddFournisseurScreen"}},
      },
  };
}

}  // namespace zelvora
