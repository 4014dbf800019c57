#include "presentation/gestion_notes/gestion_notes_page_rows.h"

namespace zelvora {

std::vector<PageRow> gestionNotesPageRows() {
  return {
      PageRow{
          .order = 90,
          .path = "/notes",
          .title = "Pense bête",
          .binding = "GestionNotesControllerBinding",
          .screen = "GestionNotesScreen",
          .access = {{"", kEveryRole},
                     {"/create", kManager | kGerant | kEmployer},
                     {"/details", kManager | kGerant | kComptable}},
          .menu = MenuEntry{"Pense bête", "assets/icons/menu/event_note.svg", "B", 110},
          .children = {{.path = "/create", .title = "Nouvelle note", .screen = "AddNotesScreen"}},
      },
  };
}

}  // namespace zelvora
