#include "presentation/gestion_presences/gestion_presences_page_rows.h"

namespace zelvora {

std::vector<PageRow> gestionPresencesPageRows() {
  return {
      PageRow{
          .order = 150,
          .path = "/presence",
          .title = "Controle de presence",
          .binding = "PresenceControllerBinding",
          .screen = "GestionPresenceScreen",
          .access = {{"", kManager | kGerant},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant}},
      },
  };
}

}  // namespace zelvora
