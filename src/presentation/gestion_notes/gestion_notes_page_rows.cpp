/*
 * Describes the notes pages to the application as data: the list at "/notes" and the form at
 * "/create" beneath it. Only the parent row has a binding, and both screen builders take the
 * controller from their context's locator.
 */
#include "presentation/gestion_notes/gestion_notes_page_rows.h"

#include "presentation/gestion_notes/controllers/notes_controller.h"
#include "presentation/gestion_notes/gestion_notes_screen.h"
#include "presentation/main/menu_screen.h"
#include "presentation/main/menu_screen_simple.h"

namespace zelvora {
namespace {

// Both services are made inside the lambda, so a run of it yields a controller with services of
// its own.
BindingFactory notesBinding() {
  return PageRegistry::lazyController<NotesController>([] {
    return std::make_shared<NotesController>(std::make_shared<NotesServices>(),
                                             std::make_shared<UserAccountServices>());
  });
}

}  // namespace

std::vector<PageRow> gestionNotesPageRows() {
  return {
      PageRow{
          .order = 90,
          .path = "/notes",
          .title = "Pense bête",
          .binding = "GestionNotesControllerBinding",
          .makeBinding = notesBinding(),
          .screen = "GestionNotesScreen",
          .makeScreen = [](const PageContext& context) -> QWidget* {
            auto controller = context.locator->find<NotesController>();
            // The screen takes a share of the controller, while the menu around it gets a bare
            // pointer that is valid only as long as a share lives.
            return new MenuScreen(new GestionNotesScreen(controller, context.router),
                                  controller.get(), context.route);
          },
          .access = {{"", kEveryRole},
                     {"/create", kManager | kGerant | kEmployer},
                     {"/details", kManager | kGerant | kComptable}},
          .menu = MenuEntry{"Pense bête", "assets/icons/menu/event_note.svg", "B", 110},
          .children = {{.path = "/create",
                        .title = "Nouvelle note",
                        .screen = "AddNotesScreen",
                        .makeScreen = [](const PageContext& context) -> QWidget* {
                          // The form gets no note here: it reads the controller's `editedNotes`,
                          // which the list sets before it opens this route.
                          auto controller = context.locator->find<NotesController>();
                          return new MenuScreenSimple(new AddNotesScreen(controller),
                                                      controller.get(), context.route);
                        }}},
      },
  };
}

}  // namespace zelvora
