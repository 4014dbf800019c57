/*
 * Describes the expenses page and its "/create" child as data for the page registry. The parent
 * entry supplies a factory for the controller, and both screens look that controller up in the
 * locator, which is how an expense chosen on the list reaches the form.
 */
#include "presentation/gestion_depenses/gestion_depenses_page_rows.h"

#include "presentation/gestion_depenses/controllers/gestion_depense_controller.h"
#include "presentation/gestion_depenses/gestion_depense_screen.h"
#include "presentation/main/menu_screen_simple.h"

namespace zelvora {

std::vector<PageRow> gestionDepensesPageRows() {
  // The access keys are suffixes of the page's path, the empty one being the list itself.
  // kComptable may open the list and the details but not "/create".
  return {
      PageRow{
          .order = 40,
          .path = "/depenses",
          .title = "Gestion des depenses",
          .binding = "GestionDepenseControllerBinding",
          .makeBinding = PageRegistry::lazyController<DepenseController>([] {
            return std::make_shared<DepenseController>(std::make_shared<DepenseServices>());
          }),
          .screen = "GestionDepenseScreen",
          .makeScreen = [](const PageContext& c) -> QWidget* {
            auto controller = c.locator->find<DepenseController>();
            // The menu screen wraps the page body and gets the controller as a raw pointer, while
            // the body receives the shared pointer.
            return new MenuScreenSimple(new GestionDepenseScreen(controller, c.router),
                                        controller.get(), c.route);
          },
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .children = {{.path = "/create",
                        .title = "Demande d'une depense",
                        .screen = "AddDepenseScreen",
                        .makeScreen = [](const PageContext& c) -> QWidget* {
                          auto controller = c.locator->find<DepenseController>();
                          return new MenuScreenSimple(new AddDepenseScreen(controller),
                                                      controller.get(), c.route);
                        }}},
      },
  };
}

}  // namespace zelvora
