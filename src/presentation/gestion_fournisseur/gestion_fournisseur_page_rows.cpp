/*
 * Builds the page row of "/fournisseur", its menu entry and its "/create" child. The list page is
 * framed by the full MenuScreen and the form by MenuScreenSimple. Both look up the
 * FournisseurController through the locator, because the list leaves the supplier to edit in that
 * controller before it opens the form.
 */
#include "presentation/gestion_fournisseur/gestion_fournisseur_page_rows.h"

#include "presentation/gestion_fournisseur/controllers/fournisseur_controller.h"
#include "presentation/gestion_fournisseur/gestion_fournisseur_screen.h"
#include "presentation/main/menu_screen.h"
#include "presentation/main/menu_screen_simple.h"

namespace zelvora {

std::vector<PageRow> gestionFournisseurPageRows() {
  // The same two roles, kManager and kGerant, appear for the page, "/create" and "/details"; a
  // change for one path has to be made in its own entry.
  return {
      PageRow{
          .order = 190,
          .path = "/fournisseur",
          .title = "Gestion des fournisseurs",
          .binding = "GestionFournisseurControllerBinding",
          .makeBinding = PageRegistry::lazyController<FournisseurController>([] {
            return std::make_shared<FournisseurController>(std::make_shared<FourniseurServices>());
          }),
          .screen = "GestionFournisseurScreen",
          .makeScreen = [](const PageContext& c) -> QWidget* {
            // The screen shares ownership of the controller, while MenuScreen gets a plain pointer
            // to it.
            auto controller = c.locator->find<FournisseurController>();
            return new MenuScreen(new GestionFournisseurScreen(controller, c.route),
                                  controller.get(), c.route);
          },
          .access = {{"", kManager | kGerant},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant}},
          .menu = MenuEntry{"Fournisseurs", "assets/icons/menu/factory.svg", "B", 100},
          .children = {{.path = "/create",
                        .title = "Ajout d'un fournisseur",
                        .screen = "AddFournisseurScreen",
                        .makeScreen = [](const PageContext& c) -> QWidget* {
                          // This child serves new and edited suppliers alike; the record found in
                          // fournisseurEdit decides which.
                          auto controller = c.locator->find<FournisseurController>();
                          return new MenuScreenSimple(new AddFournisseurScreen(controller),
                                                      controller.get(), c.route);
                        }}},
      },
  };
}

}  // namespace zelvora
