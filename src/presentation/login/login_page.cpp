/*
 * Registers the sign-in page under two names: a binding that makes the controller together with
 * its services, and a screen built around the controller found in the page's locator.
 */
#include "presentation/login/login_page.h"

#include "presentation/core/page_registry.h"
#include "presentation/login/controllers/login_controller.h"
#include "presentation/login/login_screen.h"

namespace zelvora {

void registerLoginPage(PageRegistry& registry) {
  registry.setBinding("LoginControllerBinding",
                      PageRegistry::lazyController<LoginController>([] {
                        return std::make_shared<LoginController>(std::make_shared<LoginServices>());
                      }));
  registry.setScreen("LoginScreen", [](const PageContext& context) -> QWidget* {
    // The screen receives shared ownership of the controller.
    return new LoginScreen(context.locator->find<LoginController>());
  });
}

}  // namespace zelvora
