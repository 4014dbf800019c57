/*
 * Loads the signed-in user's invoices for the selected period and fills the lists and two summary
 * cards from them and from the cash desk figures. getAllFacture() does the full load, while
 * afterStoreReport() renews the cards only. Both take the period from getPeriodRange() and the
 * user from signedInUserId(), and both end in provideStats().
 */
#include "presentation/gestion_caisse/controllers/gestion_caisse_controller.h"

#include <QColor>
#include <QPointer>

#include "core/clock.h"
#include "core/error_text.h"
#include "core/log.h"
#include "domain/models/console_text.h"
#include "domain/prices/price_rules.h"
#include "infrastructure/session/session_view.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/period_filter.h"

namespace zelvora {

GestionCaisseController::GestionCaisseController(std::shared_ptr<ComptabiliteServices> services)
    : FacturePayementController(std::move(services), "/caisse", 0) {}

DateTime GestionCaisseController::getPeriodRange(int periodId) {
  return periodStart(periodId, Clock::now());
}

QCoro::Task<> GestionCaisseController::getAllFacture() {
  // The controller may be destroyed while the load is awaited. The guard detects that, and the
  // local copy of the services keeps them alive for the call after the wait.
  QPointer<GestionCaisseController> self(this);
  const std::shared_ptr<ComptabiliteServices> data = services;
  // Period and user are fixed before the wait, so the list and the figures cover the same range
  // even if the selection changes meanwhile.
  const DateTime start = getPeriodRange(selectedPeriod());
  const DateTime end = Clock::now();
  const std::int64_t userId = signedInUserId();
  const auto overlay = AppLoadingOverlay::instance();
  overlay->show("");
  listFacture.clear();
  std::vector<Facture> loaded;
  CashDeskFigures figures;
  try {
    loaded = co_await data->getAllFactureByUserId(start, end, userId);
    // Read from the stored fields, no record built.
    figures = data->getCashDeskFigures(start, end, userId);
  } catch (const std::exception& e) {
    // A failure is logged and the method goes on: if the list fails, it is empty; if only the
    // figures fail, the loaded list is still shown, with default figures.
    logError("getAllFacture " + errorText(e));
  }
  // Comes before the check on the controller, so the overlay closes even if the controller is
  // gone. No member may be touched before that check.
  overlay->dismiss();
  if (!self) co_return;
  listFacture.assignAll(loaded);
  listFactureDisplay.assignAll(loaded);
  std::string line = "getAllFacture [";
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    if (i > 0) line += ", ";
    line += consoleText(loaded[i]);
  }
  logLine(line + "]");
  provideStats(figures);
}

// Gives 0 both when nobody is signed in and when the account has no id.
std::int64_t GestionCaisseController::signedInUserId() {
  const std::optional<UserAccount> me = SessionView::current().currentUser();
  return me ? me->id.value_or(0) : 0;
}

// Narrows the base class's rule to invoices whose seller is the signed-in user, in line with the
// user filter of the load.
bool GestionCaisseController::shows(const Facture& facture) const {
  return FacturePayementController::shows(facture) && facture.vendeurId == signedInUserId();
}

// Leaves the lists as they are. On failure the former cards stay, because the exception skips
// provideStats().
void GestionCaisseController::afterStoreReport() {
  try {
    provideStats(services->getCashDeskFigures(getPeriodRange(selectedPeriod()), Clock::now(),
                                              signedInUserId()));
  } catch (const std::exception& e) {
    logError("getCashDeskFigures " + errorText(e));
  }
}

void GestionCaisseController::provideStats(const CashDeskFigures& figures) {
  const double recette = figures.recette, impayees = figures.impayees;
  // Replaces both cards at once. The values are stored as plain doubles under "somme", so
  // formatting is left to the reader of the map.
  stats.assignAll({
      QVariantMap{{QStringLiteral("icons"), QStringLiteral("assets/icons/chiffre_afaire.svg")},
                  {QStringLiteral("title"), QStringLiteral("Recette total")},
                  {QStringLiteral("description"),
                   QStringLiteral("Somme total des recettes et equipement vendus")},
                  {QStringLiteral("somme"), recette},
                  {QStringLiteral("color"), QColor(0x21, 0x96, 0xF3)}},
      QVariantMap{{QStringLiteral("icons"), QStringLiteral("assets/icons/impayes.svg")},
                  {QStringLiteral("title"), QStringLiteral("Impayees")},
                  {QStringLiteral("description"),
                   QStringLiteral("Somme total de facture non regle ou regle a mointie par vos "
                                  "clients")},
                  {QStringLiteral("somme"), impayees},
                  {QStringLiteral("color"), QColor(0xFF, 0x98, 0x00)}},
  });
}

}  // namespace zelvora
