/*
 * Supplies the page table entries for registration, the settings and the structures list, pairing
 * each path with the roles it admits and, for real pages, with a controller binding and a screen
 * factory. When a page opens, its factory goes through controllerFor(), which finds the shared
 * RegisterController and hands it the page's parameters before the screen is constructed around
 * it. The settings screen is then passed through framed(), while the registration screen and the
 * nested structures list are returned as they are.
 */
#include "presentation/register/register_page_rows.h"

#include "presentation/main/controllers/menu_controller.h"
#include "presentation/main/menu_screen_simple.h"
#include "presentation/register/controllers/register_controller.h"
#include "presentation/register/mes_structures_screen.h"
#include "presentation/register/reglage_screen.h"
#include "presentation/register/register_screen.h"

namespace zelvora {
namespace {

// Both page rows call this, so each carries its own factory for the same controller type; the
// lambda is only handed over here and builds no controller yet.
BindingFactory registerBinding() {
  return PageRegistry::lazyController<RegisterController>(
      [] { return std::make_shared<RegisterController>(std::make_shared<LoginServices>()); });
}

// The page's controller, told the page's parameters.
std::shared_ptr<RegisterController> controllerFor(const PageContext& context) {
  std::shared_ptr<RegisterController> controller = context.locator->find<RegisterController>();
  // The parameters go in before any screen exists, because ReglageScreen reads createMode() once,
  // in its constructor, to decide which widgets to create.
  if (controller) controller->applyPageParameters(context.parameters);
  return controller;
}

}  // namespace

QWidget* framed(QWidget* body, PageController* controller, const PageContext& context) {
  // Without a session there is no menu controller and no frame.
  if (!context.locator->isRegistered<MenuController>()) return body;
  return new MenuScreenSimple(body, controller, context.route);
}

std::vector<PageRow> registerPageRows() {
  return {
      PageRow{
          .order = 20,
          .path = "/register",
          .title = "Creation de compte",
          .binding = "RegisterControllerBinding",
          .makeBinding = registerBinding(),
          .screen = "RegisterScreen",
          .makeScreen = [](const PageContext& context) -> QWidget* {
            return new RegisterScreen(controllerFor(context));
          },
          .access = {{"", kEveryRole},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
      },
      PageRow{
          .order = 110,
          .path = "/reglages",
          .title = "Votre bussiness/ reglages",
          .binding = "RegisterControllerBinding",
          .makeBinding = registerBinding(),
          .screen = "ReglageScreen",
          .makeScreen = [](const PageContext& context) -> QWidget* {
            std::shared_ptr<RegisterController> controller = controllerFor(context);
            // The local shared_ptr lets one controller serve both arguments: the screen shares its
            // ownership, while framed() gets a raw pointer that owns nothing.
            return framed(new ReglageScreen(controller), controller.get(), context);
          },
          .access = {{"", kManager | kGerant},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant}},
          .menu = MenuEntry{"Vos structure/ reglages", "assets/icons/menu/settings.svg", "D", 130},
          .children = {{.path = "/mes-structures",
                        .title = "Vos structures",
                        .screen = "MesStructuresScreen",
                        .makeScreen = [](const PageContext& context) -> QWidget* {
                          return new MesStructuresScreen(controllerFor(context));
                        }}},
      },
      // No page: the path only stands in the allow-lists.
      PageRow{
          .path = "/mes-structures",
          .access = {{"", kManager | kGerant},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant}},
      },
  };
}

}  // namespace zelvora
