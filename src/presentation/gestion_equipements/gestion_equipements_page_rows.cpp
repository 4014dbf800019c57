#include "presentation/gestion_equipements/gestion_equipements_page_rows.h"

namespace zelvora {

std::vector<PageRow> gestionEquipementsPageRows() {
  return {
      PageRow{
          .order = 60,
          .path = "/equipements",
          .title = "Liste de désignation/ produit",
          .binding = "GestionEquipementControllerBinding",
          .screen = "GestionEquipementScreen",
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .menu = MenuEntry{"Désignation/ produit", "assets/icons/menu/account_tree.svg", "A", 50},
          .children = {{.path = "/create",
                        .title = "Nouvelle désignation/ produit",
                        .screen = "AddEquipementScreen"}},
      },
  };
}

}  // namespace zelvora
