#include "presentation/gestion_categories/gestion_categories_page_rows.h"

namespace zelvora {

std::vector<PageRow> gestionCategoriesPageRows() {
  return {
      PageRow{
          .order = 210,
          .path = "/category",
          .title = "Gestion des category et unite",
          .binding = "GestionCategoriesControllerBinding",
          .screen = "GestionCategoryScreen",
          .access = {{"", kManager | kGerant},
                     {"/create-category-produit", kManager | kGerant},
                     {"/create-category-service", kManager | kGerant},
                     {"/create-category-unite", kManager | kGerant}},
          .children = {{.path = "/create-category-produit",
                        .title = "Ajout d'une categorie de produit",
                        .screen = "AddCategoryProduitScreen"},
                       {.path = "/create-category-service",
                        .title = "Ajout d'une categorie de service",
                        .screen = "AddCategoryServiceScreen"},
                       {.path = "/create-category-unite",
                        .title = "Ajout d'une unite de mesure",
                        .screen = "AddUniteScreen"}},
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
