#include "presentation/gestion_commandes/gestion_commandes_page_rows.h"

namespace zelvora {

std::vector<PageRow> gestionCommandesPageRows() {
  return {
      PageRow{
          .order = 140,
          .path = "/commandes",
          .title = "Liste des commandes",
          .binding = "GestionCommandesControllerBinding",
          .screen = "GestionCommandeScreen",
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .menu = MenuEntry{"Commandes", "assets/icons/menu/checklist_rtl.svg", "A", 70},
          .children = {{.path = "/create",
                        .title = "Nouvelle commande",
                        .screen = "AddCommandeScreen"}},
      },
  };
}

}  // namespace zelvora
