#include "presentation/gestion_catalogues/gestion_catalogues_page_rows.h"

namespace zelvora {

std::vector<PageRow> gestionCataloguesPageRows() {
  return {
      PageRow{
          .order = 170,
          .path = "/mes-catalogues",
          .title = "Vos creations",
          .binding = "CatalogueControllerBinding",
          .screen = "GestionMesCreationScreen",
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .children = {{.path = "/create",
                        .title = "Ajout d'une creation",
                        .screen = "AddCatalogueScreen"}},
      },
      PageRow{
          .order = 180,
          .path = "/catalogues",
          .title = "Catalogue publique",
          .binding = "CatalogueControllerBinding",
          .screen = "GestionCatalogueScreen",
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .children = {{.path = "/create",
                        .title = "Ajout d'une creation",
                        .screen = "AddCatalogueScreen"}},
      },
  };
}

}  // namespace zelvora
