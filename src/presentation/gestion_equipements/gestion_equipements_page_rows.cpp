/*
 * Declares the product pages for the application's page registry: the list at "/equipements" and,
 * as its child, the form at "/create". Both screens look up the same EquipementController in the
 * page's locator, which is how a product put in its holder by the list reaches the form.
 */
#include "presentation/gestion_equipements/gestion_equipements_page_rows.h"

#include "presentation/gestion_equipements/controllers/equipement_controller.h"
#include "presentation/gestion_equipements/gestion_equipement_screen.h"
#include "presentation/main/menu_screen.h"
#include "presentation/main/menu_screen_simple.h"

namespace zelvora {

// In the access table the empty suffix stands for the list itself. kComptable is granted the list
// and "/details" but not "/create".
std::vector<PageRow> gestionEquipementsPageRows() {
  return {
      PageRow{
          .order = 60,
          .path = "/equipements",
          .title = "Liste de désignation/ produit",
          .binding = "GestionEquipementControllerBinding",
          .makeBinding = PageRegistry::lazyController<EquipementController>([] {
            // Runs when the lazy binding makes the controller, which shares ownership of its two
            // services.
            return std::make_shared<EquipementController>(std::make_shared<EquipementServices>(),
                                                          std::make_shared<CategoryServices>());
          }),
          .screen = "GestionEquipementScreen",
          .makeScreen = [](const PageContext& context) -> QWidget* {
            // Found in the context's locator, not created here, so the binding must be in place
            // before the screen is made.
            auto controller = context.locator->find<EquipementController>();
            return new MenuScreen(new GestionEquipementScreen(controller, context.route),
                                  controller.get(), context.route);
          },
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .menu = MenuEntry{"Désignation/ produit", "assets/icons/menu/account_tree.svg", "A", 50},
          .children = {{.path = "/create",
                        .title = "Nouvelle désignation/ produit",
                        .screen = "AddEquipementScreen",
                        .makeScreen = [](const PageContext& context) -> QWidget* {
                          // The same lookup as the list's, so the form sees the product the list
                          // set.
                          auto controller = context.locator->find<EquipementController>();
                          return new MenuScreenSimple(new AddEquipementScreen(controller),
                                                      controller.get(), context.route);
                        }}},
      },
  };
}

}  // namespace zelvora
