#include "presentation/register/register_page_rows.h"

namespace zelvora {

std::vector<PageRow> registerPageRows() {
  return {
      PageRow{
          .order = 20,
          .path = "/register",
          .title = "Creation de compte",
          .binding = "RegisterControllerBinding",
          .screen = "RegisterScreen",
          .access = {{"", kEveryRole},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
      },
      PageRow{
          .order = 110,
          .path = "/reglages",
          .title = "Votre bussiness/ reglages",
          .binding = "RegisterControllerBinding",
          .screen = "ReglageScreen",
          .access = {{"", kManager | kGerant},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant}},
          .menu = MenuEntry{"Vos structure/ reglages", "assets/icons/menu/settings.svg", "D", 130},
          .children = {{.path = "/mes-structures",
                        .title = "Vos structures",
                        .screen = "MesStructuresScreen"}},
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
