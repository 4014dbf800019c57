/*
 * Builds the page row of "/factures" with its "/create" child, and sets the card factory the
 * dashboard uses for its latest records. The row carries a factory for the controller and one for
 * each screen. Both screen factories look the controller up through the page context's locator,
 * then wrap their screen in a MenuScreenSimple.
 */
#include "presentation/gestion_facture_devis/gestion_facture_devis_page_rows.h"

#include "presentation/core/components/latest_records.h"
#include "presentation/core/components/facture_list_card.h"
#include "presentation/gestion_facture_devis/controllers/gestion_facture_devis_controller.h"
#include "presentation/gestion_facture_devis/gestion_facture_devis_screen.h"
#include "presentation/main/menu_screen_simple.h"

namespace zelvora {

// Besides returning rows, the call assigns the dashboardFactureCard() hook, so the dashboard's
// cards depend on this function having run.
std::vector<PageRow> gestionFactureDevisPageRows() {
  // The dashboard's latest records are drawn with the read-only invoice and
  // receipt cards.
  dashboardFactureCard() = [](QObject* parent) -> RecordCardDelegate* {
    return new FactureListCard(false, parent);
  };
  // Captures nothing and is copied into both makeScreen lambdas, so they hold no reference to this
  // function's locals once it returns.
  auto controllerOf = [](const PageContext& c) {
    return c.locator->find<GestionFactureDevisController>();
  };
  // The access lists differ on purpose of use: kComptable may open the page and "/details", but is
  // absent from "/create".
  return {
      PageRow{
          .order = 50,
          .path = "/factures",
          .title = "Factures/ Devis",
          .translateTitle = false,  // shown as written
          .binding = "GestionFactureDevisControllerBinding",
          .makeBinding = PageRegistry::lazyController<GestionFactureDevisController>([] {
            return std::make_shared<GestionFactureDevisController>(
                std::make_shared<ComptabiliteServices>());
          }),
          .screen = "GestionFactureDevisScreen",
          .makeScreen = [controllerOf](const PageContext& c) -> QWidget* {
            // The screen keeps this shared_ptr; the menu frame is handed the raw pointer only.
            auto controller = controllerOf(c);
            return new MenuScreenSimple(new GestionFactureDevisScreen(controller, c.router),
                                        controller.get(), c.route);
          },
          .access = {{"", kManager | kGerant | kComptable},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .children = {{.path = "/create",
                        .title = "Nouvelle recette",
                        .screen = "AddRecetteScreen",
                        .makeScreen = [controllerOf](const PageContext& c) -> QWidget* {
                          auto controller = controllerOf(c);
                          return new MenuScreenSimple(new AddRecetteScreen(controller),
                                                      controller.get(), c.route);
                        }}},
      },
  };
}

}  // namespace zelvora
