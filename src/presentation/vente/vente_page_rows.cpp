/*
 * Describes the point of sale as a single page row: its path, title, menu entry, the roles allowed
 * on each sub-path, and two factories. One builds the controller with its services and sets what
 * follows a sale; the other finds that controller through the page's locator and wraps its screen
 * in a MenuScreen.
 */
#include "presentation/vente/vente_page_rows.h"

#include <memory>

#include "presentation/core/page_registry.h"
#include "presentation/core/util/path/pdf_preview.h"
#include "presentation/main/menu_screen.h"
#include "presentation/vente/controllers/vente_controller.h"
#include "presentation/vente/vente_screen.h"

namespace zelvora {

std::vector<PageRow> ventePageRows() {
  return {
      PageRow{
          .order = 130,
          .path = "/devis",
          .title = "Ventes/ Facture",
          .binding = "VenteControllerBinding",
          .makeBinding = PageRegistry::lazyController<VenteController>([] {
            // Only the two document hooks are set here.
            auto vente = std::make_shared<VenteController>(
                std::make_shared<CategoryServices>(), std::make_shared<DevisFactureServices>(),
                std::make_shared<EquipementServices>(), std::make_shared<UserAccountServices>());
            // After a sale: the 72 mm ticket, or the A4 quote/invoice to preview and share.
            // The sale's rates are kept with it, so its ticket prints the rate it was priced with.
            vente->printTicket = [](const Facture& facture) { pdfPreviewFactureMini(facture); };
            vente->previewFacture = [](const Facture& facture) {
              pdfPreviewFacture(facture, factureShareAction(facture));
            };
            return vente;
          }),
          .screen = "VenteScreen",
          .makeScreen = [](const PageContext& context) -> QWidget* {
            // The screen takes a share of the controller and so keeps it alive, while the
            // MenuScreen gets a bare pointer to the same object.
            auto controller = context.locator->find<VenteController>();
            return new MenuScreen(new VenteScreen(controller), controller.get(), context.route);
          },
          .access = {{"", kEveryRole},
                     {"/create", kManager | kGerant},
                     {"/details", kManager | kGerant | kComptable}},
          .menu = MenuEntry{"Ventes", "assets/icons/menu/app_registration.svg", "A", 30},
      },
  };
}

}  // namespace zelvora
