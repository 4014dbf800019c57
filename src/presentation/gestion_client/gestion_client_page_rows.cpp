/*
 * Builds the single page row that ties "/clients" to its controller, list screen, access masks and
 * menu entry, with the "/create" form as a child row. The row carries factories rather than
 * objects, so controller and widgets are made when these are called. Both screens take their
 * ClientController from the context's locator, and the form opens on the client the list screen
 * left in clientEdit.
 */
#include "presentation/gestion_client/gestion_client_page_rows.h"

#include "presentation/gestion_client/controllers/client_controller.h"
#include "presentation/gestion_client/gestion_client_screen.h"
#include "presentation/main/menu_screen.h"
#include "presentation/main/menu_screen_simple.h"

namespace zelvora {

std::vector<PageRow> gestionClientPageRows() {
  return {
      PageRow{
          .order = 160,
          .path = "/clients",
          .title = "Gestion des client",
          .binding = "GestionClientControllerBinding",
          .makeBinding = PageRegistry::lazyController<ClientController>([] {
            return std::make_shared<ClientController>(std::make_shared<ClientServices>());
          }),
          .screen = "GestionClientScreen",
          .makeScreen = [](const PageContext& c) -> QWidget* {
            // The screen receives the shared pointer, while the menu frame around it gets a raw
            // pointer to the same controller.
            auto controller = c.locator->find<ClientController>();
            return new MenuScreen(new GestionClientScreen(controller, c.route), controller.get(),
                                  c.route);
          },
          .access = {{"", kManager | kGerant},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant}},
          .menu = MenuEntry{"Clients", "assets/icons/menu/contacts.svg", "B", 80},
          .children = {{.path = "/create",
                        .title = "Ajout d'un client",
                        .screen = "AddClientScreen",
                        .makeScreen = [](const PageContext& c) -> QWidget* {
                          auto controller = c.locator->find<ClientController>();
                          return new MenuScreenSimple(new AddClientScreen(controller),
                                                      controller.get(), c.route);
                        }}},
      },
  };
}

}  // namespace zelvora
