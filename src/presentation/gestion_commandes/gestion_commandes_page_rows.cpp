/*
 * Describes the order pages as data: a row for the list with a nested row for the entry page. The
 * controller factory runs lazily, and both screen factories fetch the controller from the
 * context's locator, so the binding has to be registered there before a screen is made.
 */
#include "presentation/gestion_commandes/gestion_commandes_page_rows.h"

#include "presentation/gestion_commandes/controllers/gestion_commande_controller.h"
#include "presentation/gestion_commandes/gestion_commande_screen.h"
#include "presentation/main/menu_screen.h"
#include "presentation/main/menu_screen_simple.h"

namespace zelvora {

std::vector<PageRow> gestionCommandesPageRows() {
  return {
      PageRow{
          .order = 140,
          .path = "/commandes",
          .title = "Liste des commandes",
          .binding = "GestionCommandesControllerBinding",
          .makeBinding = PageRegistry::lazyController<GestionCommandeController>([] {
            return std::make_shared<GestionCommandeController>(
                std::make_shared<CommandeServices>(), std::make_shared<DepenseServices>());
          }),
          .screen = "GestionCommandeScreen",
          .makeScreen = [](const PageContext& c) -> QWidget* {
            // The screen takes a share in the controller, while MenuScreen gets a raw pointer that
            // keeps nothing alive.
            auto controller = c.locator->find<GestionCommandeController>();
            return new MenuScreen(new GestionCommandeScreen(controller, c.route),
                                  controller.get(), c.route);
          },
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .menu = MenuEntry{"Commandes", "assets/icons/menu/checklist_rtl.svg", "A", 70},
          .children = {{.path = "/create",
                        .title = "Nouvelle commande",
                        .screen = "AddCommandeScreen",
                        .makeScreen = [](const PageContext& c) -> QWidget* {
                          // The list's "+" fills commandeEdit before it pushes this route, so the
                          // form starts on that blank order only if the locator returns the same
                          // controller here.
                          auto controller = c.locator->find<GestionCommandeController>();
                          return new MenuScreenSimple(new AddCommandeScreen(controller),
                                                      controller.get(), c.route);
                        }}},
      },
  };
}

}  // namespace zelvora
