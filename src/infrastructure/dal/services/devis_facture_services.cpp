/*
 * Chooses an invoice's printing rates: those kept for its sale if found, else the current
 * structure's, else default ones.
 */
#include "infrastructure/dal/services/devis_facture_services.h"

#include "core/error_text.h"
#include "core/log.h"
#include "core/service_locator.h"
#include "domain/providers/session_state.h"

namespace zelvora {

price::Rates DevisFactureServices::printingRates(const Facture& f) {
  if (f.id) {
    // Registered by the services of every page that shows invoices.
    if (const auto invoices = ServiceLocator::instance().find<FactureRepository>()) {
      try {
        if (auto sold = invoices->saleRatesOf(*f.id)) return *sold;
      } catch (const std::exception& e) {
        // A failed lookup is logged and falls through to the structure's rates, so printing still
        // gets some.
        logError("printingRates " + errorText(e));
      }
    }
  }
  const std::shared_ptr<Structure> structure = SessionState::shared()->currentStructure;
  return structure ? price::ratesOf(*structure) : price::Rates{};
}

}  // namespace zelvora
