/*
 * Builds the page rows for categories and units. The first row holds the list page and its three
 * creation forms as children, each with a factory that makes the widget from a PageContext; the
 * other three rows carry a path and its access list only. Each factory looks up the
 * CategoryController in the context's locator. The list puts a record into that controller and a
 * form reads it back, so both pages need to be given the same controller.
 */
#include "presentation/gestion_categories/gestion_categories_page_rows.h"

#include "presentation/gestion_categories/controllers/category_controller.h"
#include "presentation/gestion_categories/gestion_category_screen.h"
#include "presentation/main/menu_screen_simple.h"

namespace zelvora {
namespace {

// A page of the categories' controller, in the form frame.
template <class Screen, class... Args>
ScreenFactory categoryScreen(Args... args) {
  // The arguments are captured by value because the factory is stored in the row and runs long
  // after this call has returned.
  return [args...](const PageContext& context) -> QWidget* {
    auto controller = context.locator->find<CategoryController>();
    // The screen takes the shared pointer, while MenuScreenSimple gets the bare one and so has no
    // share in the controller's lifetime.
    return new MenuScreenSimple(new Screen(controller, args...), controller.get(), context.route);
  };
}

}  // namespace

std::vector<PageRow> gestionCategoriesPageRows() {
  return {
      PageRow{
          .order = 210,
          .path = "/category",
          .title = "Gestion des category et unite",
          .binding = "GestionCategoriesControllerBinding",
          .makeBinding = PageRegistry::lazyController<CategoryController>([] {
            // Each call makes a controller with a CategoryServices of its own.
            return std::make_shared<CategoryController>(std::make_shared<CategoryServices>());
          }),
          .screen = "GestionCategoryScreen",
          .makeScreen = [](const PageContext& context) -> QWidget* {
            auto controller = context.locator->find<CategoryController>();
            // categoryScreen() does not fit here: its extra arguments are fixed when the rows are
            // built, while this screen needs the route, known only from the context.
            return new MenuScreenSimple(new GestionCategoryScreen(controller, context.route),
                                        controller.get(), context.route);
          },
          .access = {{"", kManager | kGerant},
                     {"/create-category-produit", kManager | kGerant},
                     {"/create-category-service", kManager | kGerant},
                     {"/create-category-unite", kManager | kGerant}},
          .children = {{.path = "/create-category-produit",
                        .title = "Ajout d'une categorie de produit",
                        .screen = "AddCategoryProduitScreen",
                        .makeScreen = categoryScreen<AddCategoryProduitScreen>()},
                       {.path = "/create-category-service",
                        .title = "Ajout d'une categorie de service",
                        .screen = "AddCategoryServiceScreen",
                        .makeScreen = categoryScreen<AddCategoryServiceScreen>()},
                       {.path = "/create-category-unite",
                        .title = "Ajout d'une unite de mesure",
                        .screen = "AddUniteScreen",
                        .makeScreen = categoryScreen<AddUniteScreen>()}},
      },
      // No page: the path only stands in the allow-lists.
      PageRow{
          .path = "/create-category-produit",
          .access = {{"", kManager | kGerant}},
      },
      // No page: the path only stands in the allow-lists.
      PageRow{
          .path = "/create-category-service",
          .access = {{"", kManager | kGerant}},
      },
      // No page: the path only stands in the allow-lists.
      PageRow{
          .path = "/create-category-unite",
          .access = {{"", kManager | kGerant}},
      },
  };
}

}  // namespace zelvora
