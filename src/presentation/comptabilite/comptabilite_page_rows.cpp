/*
 * Describes the accounting page and supplies its controller, which outlives any one screen. The
 * row's binding callback registers a factory for it, and the screen callback looks it up in the
 * locator, so a registration has to come before the screen. A separate function registers a
 * ready-made controller in the global locator or, when one is there already, tells it of the new
 * sign-in.
 */
#include "presentation/comptabilite/comptabilite_page_rows.h"

#include "infrastructure/dal/services/user_account_services.h"
#include "presentation/comptabilite/comptabilite_screen.h"
#include "presentation/comptabilite/controllers/comptabilite_controller.h"
#include "presentation/main/menu_screen.h"

namespace zelvora {

std::vector<PageRow> comptabilitePageRows() {
  return {
      PageRow{
          .order = 30,
          .path = "/comptabilite",
          .title = "Comptabilite",
          .binding = "ComptabiliteControllerBinding",
          // Kept for the rest of the run, like the one start-up registers.
          .makeBinding =
              [](ServiceLocator& locator) {
                // The services are made inside the factory, so nothing is built until the locator
                // calls it.
                locator.lazyPut<ComptabiliteController>(
                    [] {
                      return std::make_shared<ComptabiliteController>(
                          std::make_shared<ComptabiliteServices>(),
                          std::make_shared<UserAccountServices>(),
                          std::make_shared<PresenceServices>());
                    },
                    Lifetime::permanent);
              },
          .screen = "ComptabiliteScreen",
          .makeScreen = [](const PageContext& c) -> QWidget* {
            const auto controller = c.locator->find<ComptabiliteController>();
            // Without a registered controller the page yields null, and neither the menu nor the
            // dashboard is made.
            if (!controller) return nullptr;
            return new MenuScreen(new ComptabiliteScreen(controller,
                                                         std::make_shared<UserAccountServices>(),
                                                         c.router),
                                  controller.get(), c.route);
          },
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .menu = MenuEntry{"Comptabilite", "assets/icons/menu/add_chart.svg", "A", 10},
      },
  };
}

void registerComptabiliteController() {
  ServiceLocator& locator = ServiceLocator::instance();
  // An existing controller is kept with its state rather than replaced, since open screens may
  // share it.
  if (!locator.isRegistered<ComptabiliteController>()) {
    locator.put(std::make_shared<ComptabiliteController>(std::make_shared<ComptabiliteServices>(),
                                                         std::make_shared<UserAccountServices>(),
                                                         std::make_shared<PresenceServices>()),
                Lifetime::permanent);
  } else if (auto dashboard = locator.find<ComptabiliteController>()) {
    // Its ready step loaded the first session of the process only.
    dashboard->onSignedIn();
  }
}

}  // namespace zelvora
