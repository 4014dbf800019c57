/*
 * Loads the invoices of the selected period into the list and stores quick receipts that count as
 * paid in full. A receipt starts from blankRecette(), is edited through currentRecette and
 * sideFormRecette, and is completed by saveRecette() from the session's user and structure before
 * saveRecord() inserts it. The client on such a receipt is the structure itself, held in
 * defaultClient. Both coroutines can outlive the controller, so they keep their own hold on the
 * services and check a QPointer after waiting.
 */
#include "presentation/gestion_facture_devis/controllers/gestion_facture_devis_controller.h"

#include <QPointer>

#include "core/clock.h"
#include "core/error_text.h"
#include "core/list/record_rows.h"
#include "core/log.h"
#include "core/random_string.h"
#include "domain/prices/price_rules.h"
#include "domain/providers/session_state.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/follow_rows.h"
#include "presentation/core/period_filter.h"
#include "presentation/core/save_flow.h"

namespace zelvora {
namespace {

// Without a current structure the client still gets an empty name, the ENTREPRISE type and a
// creation time; only the two structure ids stay unset.
ClientEmbedded structureClient() {
  ClientEmbedded client;
  const auto& structure = SessionState::shared()->currentStructure;
  client.nomComplet = structure && structure->name ? *structure->name : std::string();
  client.clientType = ClientType::ENTREPRISE;
  if (structure) {
    client.apiObjetId = structure->apiObjetId;
    client.structureId = structure->id;
  }
  client.createAt = Clock::now();
  return client;
}

}  // namespace

// structureClient() runs once, here, so defaultClient keeps the structure as it was when the
// controller was built.
GestionFactureDevisController::GestionFactureDevisController(
    std::shared_ptr<ComptabiliteServices> services)
    : FacturePayementController(std::move(services), "/factures", 4, true),
      defaultClient(structureClient()) {}

std::shared_ptr<Facture> GestionFactureDevisController::blankRecette() {
  auto recette = std::make_shared<Facture>();
  recette->payementType = PayementType::ESPECE;
  return recette;
}

// Takes the tax back out of a total that includes it: 120 at a rate of 20 gives 120 / 1.2 = 100.
// The rate is a percentage, not a fraction.
double GestionFactureDevisController::montantHt(double total, double taxRate) {
  return price::cents(total / (1 + taxRate / 100));
}

QCoro::Task<> GestionFactureDevisController::getAllFacture() {
  QPointer<GestionFactureDevisController> self(this);
  const std::shared_ptr<ComptabiliteServices> data = services;
  const DateTime start = periodStart(selectedPeriod(), Clock::now());
  const DateTime end = Clock::now();
  const auto overlay = AppLoadingOverlay::instance();
  overlay->show("");
  // The period's ids and change times; a record is built when its card is drawn.
  ListRows<Facture> loaded;
  try {
    loaded = co_await data->facture->findFactureRowsByCreateDateBetween(start, end, std::nullopt);
  } catch (const std::exception& e) {
    // A failed query is only logged; loaded stays empty, so the list is then replaced by no rows.
    logError("getAllFacture " + errorText(e));
  }
  // Dismissed before the check on self, so the overlay closes even when the controller has gone in
  // the meantime.
  overlay->dismiss();
  if (!self) co_return;
  rows->setRows(loggedRows<Facture>(std::move(loaded), &logDepositaire));
}

QCoro::Task<Facture> GestionFactureDevisController::saveRecette(Facture recette,
                                                                bool saveAndBack) {
  QPointer<GestionFactureDevisController> self(this);
  const std::shared_ptr<ComptabiliteServices> data = services;
  const auto& session = *SessionState::shared();
  const DateTime now = Clock::now();
  // The form's values over the current receipt's.
  Facture stored = *currentRecette();
  // Copies only values that are set: a field left empty in the form keeps what the current receipt
  // holds.
  auto take = [](auto& into, const auto& from) {
    if (from) into = from;
  };
  take(stored.recetteDescription, recette.recetteDescription);
  take(stored.depositaireId, recette.depositaireId);
  take(stored.depositaire, recette.depositaire);
  take(stored.montantTotal, recette.montantTotal);
  take(stored.remise, recette.remise);
  take(stored.payementType, recette.payementType);
  // Cleared so that the record goes in as a new one, whatever id the current receipt carried.
  stored.id.reset();
  if (session.currentUser) {
    stored.apiObjetId = session.currentUser->apiObjetId;
    stored.vendeurId = session.currentUser->id;
    auto vendeur = std::make_shared<UserAccountEmbedded>(
        record::fromMap<UserAccountEmbedded>(record::toMap(*session.currentUser)));
    // The seller is embedded in the receipt, so the password and tokens must be removed from the
    // copy before it is stored.
    vendeur->password.reset();
    vendeur->accessToken.reset();
    vendeur->refreshToken.reset();
    stored.vendeur = vendeur;
  }
  if (session.currentStructure) stored.structureId = session.currentStructure->id;
  stored.reference = getRandomString(10);
  stored.tacheId.reset();
  stored.devisId.reset();
  stored.clientId = defaultClient.id;
  stored.client = std::make_shared<ClientEmbedded>(defaultClient);
  const double total = stored.montantTotal.value_or(0);
  // With no structure or no tva the rate is 0, and the amount before tax equals the total.
  const double rate =
      session.currentStructure ? session.currentStructure->tva.value_or(0) : 0.0;
  stored.montantRecu = total;
  stored.montantTotalHt = montantHt(total, rate);
  stored.resteApayer = 0.0;
  stored.montantMainOeuvre = 0.0;
  stored.montantMargeMateriel = 0.0;
  stored.montantRemis = 0.0;
  stored.factureStatus = FactureStatus::PAYE;
  if (!stored.payementType) stored.payementType = PayementType::ESPECE;
  stored.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  stored.documentLiee = std::make_shared<std::vector<std::shared_ptr<DocumentLieeEmbedded>>>();
  stored.payementHistorie.reset();
  stored.dateDeLivraison = now;
  stored.createAt = now;
  stored.deleteAt.reset();

  SaveSteps<Facture> steps{
      .insert = [data](Facture& f) { return data->insertFacture(f); },
      .reset =
          [this] {
            // Both pointers get the same new object, so an edit through one is seen through the
            // other.
            const std::shared_ptr<Facture> fresh = blankRecette();
            currentRecette = fresh;
            sideFormRecette = fresh;
          },
      .back = saveAndBack,
      .what = "saveRecette"};
  // saveRecord() consumes this copy; stored stays intact for the return value.
  Facture toStore = stored;
  const std::int64_t id = co_await saveRecord(this, std::move(toStore), std::move(steps));
  // Nothing stored: id 0, the form keeps what was typed.
  stored.id = id > 0 ? id : 0;
  // Past this point members are used, so a destroyed controller or a failed insert must leave
  // here.
  if (!self || id <= 0) co_return stored;
  // The lists follow the store's report of the receipt.
  co_await storeReported();
  co_return stored;
}

}  // namespace zelvora
