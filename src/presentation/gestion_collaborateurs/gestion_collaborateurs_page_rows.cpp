/*
 * Describes two pages, the collaborators' list at "/employers" and the signed-in user's
 * "/profile", which share one kind of controller and one form screen. Two helpers make the
 * factories: one for the controller's binding, one for the form, told by a flag whether it shows
 * the profile or a collaborator.
 */
#include "presentation/gestion_collaborateurs/gestion_collaborateurs_page_rows.h"

#include "presentation/gestion_collaborateurs/controllers/user_account_controller.h"
#include "presentation/gestion_collaborateurs/gestion_user_account_screen.h"
#include "presentation/main/menu_screen.h"
#include "presentation/main/menu_screen_simple.h"

namespace zelvora {
namespace {

BindingFactory userAccountBinding() {
  // Each row calls this for a factory of its own; the controller and its two services are created
  // only when the inner function runs.
  return PageRegistry::lazyController<UserAccountController>([] {
    return std::make_shared<UserAccountController>(std::make_shared<UserAccountServices>(),
                                                   std::make_shared<PresenceServices>());
  });
}

// The flag is fixed when the row is built, whereas the controller is looked up each time a screen
// is made. The form receives the context's path and the menu frame its route.
ScreenFactory formScreen(bool isProfile) {
  return [isProfile](const PageContext& c) -> QWidget* {
    auto controller = c.locator->find<UserAccountController>();
    return new MenuScreenSimple(new AddUserAccountScreen(controller, isProfile, c.path),
                                controller.get(), c.route);
  };
}

}  // namespace

std::vector<PageRow> gestionCollaborateursPageRows() {
  // Access is set per path: the list takes kManager, kGerant and kComptable, but its "/create"
  // takes kManager alone.
  return {
      PageRow{
          .order = 80,
          .path = "/employers",
          .title = "liste des collaborateurs",
          .binding = "UserAccountControllerBinding",
          .makeBinding = userAccountBinding(),
          .screen = "GestionUserAccountScreen",
          .makeScreen = [](const PageContext& c) -> QWidget* {
            auto controller = c.locator->find<UserAccountController>();
            return new MenuScreen(new GestionUserAccountScreen(controller, c.route),
                                  controller.get(), c.route);
          },
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager},
                     {"/details", kManager | kComptable}},
          .menu = MenuEntry{"Collaborateurs", "assets/icons/menu/groups.svg", "B", 90},
          .children = {{.path = "/create",
                        .title = "Nouveau collaborateur/ employe",
                        .screen = "AddUserAccountScreen",
                        .makeScreen = formScreen(false)}},
      },
      PageRow{
          .order = 100,
          .path = "/profile",
          .title = "Profil",
          .binding = "UserAccountControllerBinding",
          .makeBinding = userAccountBinding(),
          .screen = "ProfilScreen",
          .makeScreen = formScreen(true),
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .menu = MenuEntry{"Profile", "assets/icons/menu/person.svg", "D", 120},
      },
  };
}

}  // namespace zelvora
