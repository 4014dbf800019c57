#include "presentation/gestion_client/gestion_client_page_rows.h"

namespace zelvora {

std::vector<PageRow> gestionClientPageRows() {
  return {
      PageRow{
          .order = 160,
          .path = "/clients",
          .title = "Gestion des client",
          .binding = "GestionClientControllerBinding",
          .screen = "GestionClientScreen",
          .access = {{"", kManager | kGerant},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant}},
          .menu = MenuEntry{"Clients", "assets/icons/menu/contacts.svg", "B", 80},
          .children = {{.path = "/create",
                        .title = "Ajout d'un client",
                        .screen = "AddClientScreen"}},
      },
  };
}

}  // namespace zelvora
