/*
 * Describes the new structure page as a single row of data: its route, how its controller and
 * screen are made, and who may open it. The controller comes from the binding, and the screen
 * looks it up in the page's locator.
 */
#include "presentation/register/add_structure_page_rows.h"

#include "presentation/register/add_structure_screen.h"
#include "presentation/register/controllers/add_structure_controller.h"
#include "presentation/register/register_page_rows.h"

namespace zelvora {

std::vector<PageRow> addStructurePageRows() {
  // The bare path, "/create" and "/details" are each open to the same two roles.
  return {
      PageRow{
          .order = 120,
          .path = "/add-structure",
          .title = "Nouvelle structure",
          .binding = "AddStructureControllerBinding",
          .makeBinding = PageRegistry::lazyController<AddStructureController>([] {
            return std::make_shared<AddStructureController>(std::make_shared<LoginServices>());
          }),
          .screen = "AddStructureScreen",
          .makeScreen = [](const PageContext& context) -> QWidget* {
            auto controller = context.locator->find<AddStructureController>();
            // The screen shares ownership of the controller, while framed() gets a plain pointer
            // to it.
            return framed(new AddStructureScreen(controller), controller.get(), context);
          },
          .access = {{"", kManager | kGerant},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant}},
      },
  };
}

}  // namespace zelvora
