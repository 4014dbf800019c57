/*
 * Describes the two catalogue pages, own creations and public entries, as rows of the same shape:
 * one controller type, the same roles and the same form as child page. The binding factories make
 * a CatalogueController on new services, and the screen factories look it up in the locator.
 */
#include "presentation/gestion_catalogues/gestion_catalogues_page_rows.h"

#include "presentation/gestion_catalogues/controllers/catalogue_controller.h"
#include "presentation/gestion_catalogues/gestion_catalogues_screen.h"
#include "presentation/main/menu_screen.h"
#include "presentation/main/menu_screen_simple.h"

namespace zelvora {
namespace {

// Called once for each row, so each has a factory of its own.
BindingFactory catalogueBinding() {
  return PageRegistry::lazyController<CatalogueController>(
      [] { return std::make_shared<CatalogueController>(std::make_shared<CatalogueServices>()); });
}

// Takes the controller from the locator instead of making one, because the form edits the
// catalogueEdit that a list page on the same controller has filled before opening it.
QWidget* formScreen(const PageContext& context) {
  auto controller = context.locator->find<CatalogueController>();
  return new MenuScreenSimple(new AddCatalogueScreen(controller), controller.get(), context.route);
}

// The path is relative to the row that holds it: under "/mes-catalogues" it gives
// "/mes-catalogues/create", the route that the list screens push.
std::vector<ChildRow> formRow() {
  return {{.path = "/create",
           .title = "Ajout d'une creation",
           .screen = "AddCatalogueScreen",
           .makeScreen = formScreen}};
}

}  // namespace

// Access is given by sub-path, with the roles joined as bits: kComptable opens the lists and
// "/details" but not "/create". A change to the form's roles has to be made in both rows.
std::vector<PageRow> gestionCataloguesPageRows() {
  return {
      PageRow{
          .order = 170,
          .path = "/mes-catalogues",
          .title = "Vos creations",
          .binding = "CatalogueControllerBinding",
          .makeBinding = catalogueBinding(),
          .screen = "GestionMesCreationScreen",
          .makeScreen = [](const PageContext& context) -> QWidget* {
            auto controller = context.locator->find<CatalogueController>();
            return new MenuScreen(new GestionMesCreationScreen(controller, context.router),
                                  controller.get(), context.route);
          },
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .children = formRow(),
      },
      PageRow{
          .order = 180,
          .path = "/catalogues",
          .title = "Catalogue publique",
          .binding = "CatalogueControllerBinding",
          .makeBinding = catalogueBinding(),
          .screen = "GestionCatalogueScreen",
          .makeScreen = [](const PageContext& context) -> QWidget* {
            // The controller type is the same as in the row above; the screen class decides which
            // of its two lists is shown.
            auto controller = context.locator->find<CatalogueController>();
            return new MenuScreen(new GestionCatalogueScreen(controller, context.router),
                                  controller.get(), context.route);
          },
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .children = formRow(),
      },
  };
}

}  // namespace zelvora
