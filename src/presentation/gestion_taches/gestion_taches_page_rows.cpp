#include "presentation/gestion_taches/gestion_taches_page_rows.h"

namespace zelvora {

std::vector<PageRow> gestionTachesPageRows() {
  return {
      PageRow{
          .order = 200,
          .path = "/plannings",
          .title = "Planning de taches",
          .binding = "GestionTachesControllerBinding",
          .screen = "GestionTacheScreen",
          .access = {{"", kEveryRole},
                     {"/create", kManager | kGerant | kEmployer},
                     {"/details", kManager | kGerant | kComptable}},
          .menu = MenuEntry{"Planning", "assets/icons/menu/pending_actions.svg", "A", 40},
          .children =
              {{.path = "/create", .title = "Ajout d'une tache", .screen = "AddTacheScreen"},
               {.path = "/details", .title = "Details de la tache", .screen = "DetailTacheScreen"}},
      },
  };
}

}  // namespace zelvora
