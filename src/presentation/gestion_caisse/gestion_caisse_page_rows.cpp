/*
 * Describes the cash desk as a single page row: its route, its access, its menu entry and the
 * factories behind it. The binding's factory makes the controller on services of its own, and the
 * screen's factory looks that controller up in the locator, so the binding comes before the
 * screen.
 */
#include "presentation/gestion_caisse/gestion_caisse_page_rows.h"

#include "presentation/gestion_caisse/controllers/gestion_caisse_controller.h"
#include "presentation/gestion_caisse/gestion_caisse_screen.h"
#include "presentation/main/menu_screen_simple.h"

namespace zelvora {

std::vector<PageRow> gestionCaissePageRows() {
  return {
      PageRow{
          .order = 220,
          .path = "/caisse",
          .title = "Caisse",
          .binding = "GestionCaisseControllerBinding",
          .makeBinding = PageRegistry::lazyController<GestionCaisseController>([] {
            return std::make_shared<GestionCaisseController>(
                std::make_shared<ComptabiliteServices>());
          }),
          .screen = "GestionCaisseScreen",
          .makeScreen = [](const PageContext& c) -> QWidget* {
            auto controller = c.locator->find<GestionCaisseController>();
            // The screen shares ownership of the controller, while the menu frame gets a plain
            // pointer to the same one.
            return new MenuScreenSimple(new GestionCaisseScreen(controller, c.router),
                                        controller.get(), c.route);
          },
          .access = {{"", kEmployer}},
          .menu = MenuEntry{"Caisse", "assets/icons/menu/add_chart.svg", "A", 20},
      },
  };
}

}  // namespace zelvora
