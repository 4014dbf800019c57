#include "presentation/gestion_collaborateurs/gestion_collaborateurs_page_rows.h"

namespace zelvora {

std::vector<PageRow> gestionCollaborateursPageRows() {
  return {
      PageRow{
          .order = 80,
          .path = "/employers",
          .title = "liste des collaborateurs",
          .binding = "UserAccountControllerBinding",
          .screen = "GestionUserAccountScreen",
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager},
                     {"/details", kManager | kComptable}},
          .menu = MenuEntry{"Collaborateurs", "assets/icons/menu/groups.svg", "B", 90},
          .children = {{.path = "/create",
                        .title = "Nouveau collaborateur/ employe",
                        .screen = "AddUserAccountScreen"}},
      },
      PageRow{
          .order = 100,
          .path = "/profile",
          .title = "Profil",
          .binding = "UserAccountControllerBinding",
          .screen = "ProfilScreen",
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .menu = MenuEntry{"Profile", "assets/icons/menu/person.svg", "D", 120},
      },
  };
}

}  // namespace zelvora
