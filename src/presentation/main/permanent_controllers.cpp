/*
 * Makes sure the session-long controllers exist, and wakes the menu controller again if it
 * outlived a logout. Features add callbacks to a process-wide list, which runs in the order of
 * adding.
 */
#include "presentation/main/permanent_controllers.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/service_locator.h"
#include "presentation/main/controllers/menu_controller.h"

namespace zelvora {
namespace {

std::vector<std::function<void()>>& featurePermanentControllers() {
  static std::vector<std::function<void()>> added;
  return added;
}

}  // namespace

void addPermanentController(std::function<void()> registerIfMissing) {
  featurePermanentControllers().push_back(std::move(registerIfMissing));
}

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
  // The callbacks run at every call, at each new sign-in too, so each must itself check whether
  // its controller is already registered.
  for (const auto& registerIfMissing : featurePermanentControllers()) registerIfMissing();
}

}  // namespace zelvora
