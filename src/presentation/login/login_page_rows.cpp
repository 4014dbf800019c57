#include "presentation/login/login_page_rows.h"

#include "presentation/login/controllers/login_controller.h"
#include "presentation/login/login_screen.h"

namespace zelvora {
namespace {

BindingFactory loginBinding() {
  // Its services are made at the first sign-in, once the database is open.
  return PageRegistry::lazyController<LoginController>(
      [] { return std::make_shared<LoginController>(); });
}

}  // namespace

std::vector<PageRow> loginPageRows() {
  return {
      PageRow{
          .order = 10,
          .path = "/login",
          .title = "Connexion",
          .binding = "LoginControllerBinding",
          .makeBinding = loginBinding(),
          .screen = "LoginScreen",
          .makeScreen = [](const PageContext& context) -> QWidget* {
            return new LoginScreen(context.locator->find<LoginController>());
          },
          .access = {{"", kEveryRole},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
      },
      // No page: the path only stands in the allow-lists.
      PageRow{
          .path = "/mot-de-passe-oublie",
          .access = {{"", kEveryRole},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
      },
  };
}

}  // namespace zelvora
