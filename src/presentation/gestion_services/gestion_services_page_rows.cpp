/*
 * Describes the services pages to the application: paths, titles, role access, menu entry and the
 * way their controller and screens are made. The list page carries the form page as its child.
 * Both screens look the controller up through the page context's locator instead of building one.
 */
#include "presentation/gestion_services/gestion_services_page_rows.h"

#include "presentation/gestion_services/controllers/services_controller.h"
#include "presentation/gestion_services/gestion_services_screen.h"
#include "presentation/main/menu_screen.h"
#include "presentation/main/menu_screen_simple.h"

namespace zelvora {
namespace {

// Nothing is built here: the inner lambda makes the controller, and the data service it owns, when
// it is called.
BindingFactory servicesBinding() {
  return PageRegistry::lazyController<ServicesController>(
      [] { return std::make_shared<ServicesController>(std::make_shared<EquipementServices>()); });
}

}  // namespace

// The access lists differ on purpose of use: kComptable may open the list and the details but is
// absent from "/create".
std::vector<PageRow> gestionServicesPageRows() {
  return {
      PageRow{
          .order = 70,
          .path = "/services",
          .title = "Liste services/ Main oeuvre",
          .binding = "GestionServicesControllerBinding",
          .makeBinding = servicesBinding(),
          .screen = "GestionServicesScreen",
          .makeScreen = [](const PageContext& context) -> QWidget* {
            // The screen receives the shared pointer and so keeps the controller alive; the
            // surrounding MenuScreen is given the plain pointer.
            auto controller = context.locator->find<ServicesController>();
            return new MenuScreen(new GestionServicesScreen(controller, context.router),
                                  controller.get(), context.route);
          },
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .menu = MenuEntry{"Services/ Main oeuvre", "assets/icons/menu/work_outline.svg", "A", 60},
          .children = {{.path = "/create",
                        .title = "Nouveau service/ main oeuvre",
                        .screen = "AddServicesScreen",
                        .makeScreen = [](const PageContext& context) -> QWidget* {
                          // Found by type exactly as for the list.
                          auto controller = context.locator->find<ServicesController>();
                          return new MenuScreenSimple(new AddServicesScreen(controller),
                                                      controller.get(), context.route);
                        }}},
      },
  };
}

}  // namespace zelvora
