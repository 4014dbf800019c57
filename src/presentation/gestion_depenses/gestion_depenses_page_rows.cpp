#include "presentation/gestion_depenses/gestion_depenses_page_rows.h"

namespace zelvora {

std::vector<PageRow> gestionDepensesPageRows() {
  return {
      PageRow{
          .order = 40,
          .path = "/depenses",
          .title = "Gestion des depenses",
          .binding = "GestionDepenseControllerBinding",
          .screen = "GestionDepenseScreen",
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .children = {{.path = "/create",
                        .title = "Demande d'une depense",
                        .screen = "AddDepenseScreen"}},
      },
  };
}

}  // namespace zelvora
