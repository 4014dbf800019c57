#include "presentation/gestion_facture_devis/gestion_facture_devis_page_rows.h"

namespace zelvora {

std::vector<PageRow> gestionFactureDevisPageRows() {
  return {
      PageRow{
          .order = 50,
          .path = "/factures",
          .title = "Factures/ Devis",
          .translateTitle = false,  // shown as written
          .binding = "GestionFactureDevisControllerBinding",
          .screen = "GestionFactureDevisScreen",
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .children = {{.path = "/create",
                        .title = "Nouvelle recette",
                        .screen = "AddRecetteScreen"}},
      },
  };
}

}  // namespace zelvora
