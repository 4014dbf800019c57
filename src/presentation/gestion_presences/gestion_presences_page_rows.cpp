/*
 * Describes the attendance page as a single row: its path, its access rights and the two functions
 * that create its controller and its screen. The binding supplies the controller with its
 * services; the screen builder then looks that controller up in the context's locator and builds
 * the widgets around it.
 */
#include "presentation/gestion_presences/gestion_presences_page_rows.h"

#include "infrastructure/dal/services/presence_services.h"
#include "infrastructure/dal/services/user_account_services.h"
#include "presentation/core/page_registry.h"
#include "presentation/gestion_presences/controllers/presence_controller.h"
#include "presentation/gestion_presences/gestion_de_presence_screen.h"
#include "presentation/main/controllers/menu_controller.h"
#include "presentation/main/menu_screen_simple.h"

namespace zelvora {

std::vector<PageRow> gestionPresencesPageRows() {
  return {
      PageRow{
          .order = 150,
          .path = "/presence",
          .title = "Controle de presence",
          .binding = "PresenceControllerBinding",
          .makeBinding = PageRegistry::lazyController<PresenceController>([] {
            return std::make_shared<PresenceController>(std::make_shared<PresenceServices>(),
                                                        std::make_shared<UserAccountServices>());
          }),
          .screen = "GestionPresenceScreen",
          .makeScreen = [](const PageContext& context) -> QWidget* {
            auto controller = context.locator->find<PresenceController>();
            // The lookup may give null; the arguments are then skipped, and the screen still
            // builds because it accepts a null controller.
            if (controller) controller->setArguments(context.arguments);
            auto* body = new GestionPresenceScreen(controller.get());
            // Without a registered MenuController the page is returned bare; otherwise it is
            // wrapped in the menu frame.
            if (!context.locator->isRegistered<MenuController>()) return body;
            return new MenuScreenSimple(body, controller.get(), context.route);
          },
          .access = {{"", kManager | kGerant},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant}},
      },
  };
}

}  // namespace zelvora
