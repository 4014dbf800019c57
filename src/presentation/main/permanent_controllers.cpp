#include "presentation/main/permanent_controllers.h"

#include <memory>

#include "core/service_locator.h"
#include "presentation/comptabilite/controllers/comptabilite_controller.h"
#include "presentation/main/controllers/menu_controller.h"

namespace zelvora {

void registerPermanentControllers() {
  ServiceLocator& locator = ServiceLocator::instance();
  if (!locator.isRegistered<MenuController>()) {
    locator.put(std::make_shared<MenuController>(std::make_shared<LoginServices>(),
                                                 std::make_shared<NotificationServices>()),
                Lifetime::permanent);
  } else if (auto menu = locator.find<MenuController>()) {
    // Its ready step ran at the first sign-in of the process only.
    menu->onSignedIn();
  }
  if (!locator.isRegistered<ComptabiliteController>()) {
    locator.put(std::make_shared<ComptabiliteController>(std::make_shared<ComptabiliteServices>(),
                                                         std::make_shared<UserAccountServices>(),
                                                         std::make_shared<PresenceServices>()),
                Lifetime::permanent);
  }
}

}  // namespace zelvora
