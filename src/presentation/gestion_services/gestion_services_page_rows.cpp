#include "presentation/gestion_services/gestion_services_page_rows.h"

namespace zelvora {

std::vector<PageRow> gestionServicesPageRows() {
  return {
      PageRow{
          .order = 70,
          .path = "/services",
          .title = "Liste services/ Main oeuvre",
          .binding = "GestionServicesControllerBinding",
          .screen = "GestionServicesScreen",
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .menu = MenuEntry{"Services/ Main oeuvre", "assets/icons/menu/work_outline.svg", "A", 60},
          .children = {{.path = "/create",
                        .title = "Nouveau service/ main oeuvre",
                        .screen = "AddServicesScreen"}},
      },
  };
}

}  // namespace zelvora
