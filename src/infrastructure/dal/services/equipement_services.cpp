/*
 * Prices products, services and invoice lines with the current structure's rates, and returns
 * selected units to stock. Each price method turns its item into a price line with lineOf, then
 * applies one price rule, so stored items and the copies in invoices share the same arithmetic.
 */
#include "infrastructure/dal/services/equipement_services.h"

#include "core/error_text.h"
#include "core/log.h"
#include "domain/prices/price_rules.h"
#include "domain/providers/depense_repository_impl.h"
#include "domain/providers/facture_repository_impl.h"
#include "domain/providers/session_state.h"
#include "domain/providers/structure_repository_impl.h"
#include "domain/providers/user_account_repository_impl.h"

namespace zelvora {
namespace {

// Read afresh at each call, so a changed margin or tax rate applies to the next price. A current
// structure must be set.
price::Rates currentRates() {
  return price::ratesOf(*SessionState::shared()->currentStructure);
}

}  // namespace

EquipementServices::EquipementServices()
    : equipement(sharedRepository<EquipementRepository, EquipementRepositoryImpl>()) {
  // Only the equipment repository is kept; these calls are made for their effect.
  sharedRepository<UserAccountRepository, UserAccountRepositoryImpl>();
  sharedRepository<StructureRepository, StructureRepositoryImpl>();
  sharedRepository<FactureRepository, FactureRepositoryImpl>();
  sharedRepository<DepenseRepository, DepenseRepositoryImpl>();
}

void EquipementServices::giveBackSelections() {
  try {
    const std::vector<std::int64_t> ids = equipement->giveBackSelections();
    // Nothing is logged when no unit was selected.
    if (!ids.empty()) logLine("giveBackSelections " + std::to_string(ids.size()));
  } catch (const std::exception& e) {
    // The exception stops here, so the caller carries on.
    logError("giveBackSelections: " + errorText(e));
  }
}

double EquipementServices::getProduitPrise(const Equipement& item) {
  return price::sellingPrice(price::lineOf(item), currentRates());
}
double EquipementServices::getProduitPriseWithTva(const Equipement& item) {
  return price::priceWithTax(price::lineOf(item), currentRates());
}
double EquipementServices::getSelectedProduitPriseWithTva(const Equipement& item) {
  return price::lineTotalWithTax(price::lineOf(item), currentRates());
}
// An invoice's copy is priced with today's rates too, not those of its sale.
double EquipementServices::getProduitPriseEmb(const EquipementEmbedded& item) {
  return price::sellingPrice(price::lineOf(item), currentRates());
}
double EquipementServices::getProduitPriseWithTvaEmb(const EquipementEmbedded& item) {
  return price::priceWithTax(price::lineOf(item), currentRates());
}
double EquipementServices::getSelectedProduitPriseWithTvaEmb(const EquipementEmbedded& item) {
  return price::lineTotalWithTax(price::lineOf(item), currentRates());
}

}  // namespace zelvora
