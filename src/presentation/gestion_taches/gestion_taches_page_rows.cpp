/*
 * Builds the route table entry for the tasks section: one parent row at "/plannings" and two child
 * rows for the form and the details. The row's factories run later, when a page is opened: each
 * finds the shared TacheController through the context's locator and wraps a screen in a menu
 * frame. The child paths continue the parent's, so "/create" is reached as "/plannings/create",
 * the route the list screen pushes.
 */
#include "presentation/gestion_taches/gestion_taches_page_rows.h"

#include "presentation/gestion_taches/controllers/tache_controller.h"
#include "presentation/gestion_taches/gestion_taches_screen.h"
#include "presentation/main/menu_screen.h"
#include "presentation/main/menu_screen_simple.h"

namespace zelvora {

std::vector<PageRow> gestionTachesPageRows() {
  return {
      PageRow{
          .order = 200,
          .path = "/plannings",
          .title = "Planning de taches",
          .binding = "GestionTachesControllerBinding",
          .makeBinding = PageRegistry::lazyController<TacheController>(
              [] { return std::make_shared<TacheController>(std::make_shared<TacheServices>()); }),
          .screen = "GestionTacheScreen",
          .makeScreen = [](const PageContext& context) -> QWidget* {
            // The controller must be registered under TacheController, the type makeBinding
            // creates, for this lookup to find it.
            auto controller = context.locator->find<TacheController>();
            return new MenuScreen(new GestionTacheScreen(controller, context.router),
                                  controller.get(), context.route);
          },
          .access = {{"", kEveryRole},
                     {"/create", kManager | kGerant | kEmployer},
                     {"/details", kManager | kGerant | kComptable}},
          .menu = MenuEntry{"Planning", "assets/icons/menu/pending_actions.svg", "A", 40},
          .children =
              {{.path = "/create",
                .title = "Ajout d'une tache",
                .screen = "AddTacheScreen",
                .makeScreen = [](const PageContext& context) -> QWidget* {
                  auto controller = context.locator->find<TacheController>();
                  // The form takes shared ownership of the controller, while the frame around it
                  // gets only the raw pointer.
                  return new MenuScreenSimple(new AddTacheScreen(controller), controller.get(),
                                              context.route);
                }},
               {.path = "/details",
                .title = "Details de la tache",
                .screen = "DetailTacheScreen",
                .makeScreen = [](const PageContext& context) -> QWidget* {
                  auto controller = context.locator->find<TacheController>();
                  return new MenuScreen(new DetailTacheScreen, controller.get(), context.route);
                }}},
      },
  };
}

}  // namespace zelvora
