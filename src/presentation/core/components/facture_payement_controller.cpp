/*
 * Keeps the invoices of a chosen period in step with the store and carries out payments and
 * deletions on them. The constructor subscribes to the store, feeding either the row model
 * directly or the two observable lists, and shows() decides which records belong. A payment saves
 * a changed copy of the stored invoice and then patches the lists itself, while a deletion leaves
 * the lists to the store's report. Both coroutines copy the services pointer and watch the
 * controller through a QPointer, because it may be destroyed while they wait.
 */
#include "presentation/core/components/facture_payement_controller.h"

#include <QPointer>

#include "core/clock.h"
#include "core/error_text.h"
#include "core/list/record_rows.h"
#include "core/log.h"
#include "domain/prices/price_rules.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/follow_rows.h"
#include "presentation/core/period_filter.h"
#include "presentation/core/save_hold.h"
#include "presentation/core/util/path/pdf_preview.h"

namespace zelvora {

FacturePayementController::FacturePayementController(
    std::shared_ptr<ComptabiliteServices> services, std::string route, int period,
    bool rowsOnDemand)
    : services(std::move(services)),
      rows(makeRecordListModel<Facture>(this)),
      selectedPeriod(period),
      route_(std::move(route)),
      rowsOnDemand_(rowsOnDemand) {
  preview_ = [](const Facture& f) { pdfPreviewFacture(f, factureShareAction(f)); };
  // Invoices stored anywhere (a sale, a payment, a pull) take their place in
  // the lists; no reload.
  const auto repository = this->services ? this->services->facture : nullptr;
  // With rows on demand the store's reports go to `rows` alone and the observable lists are left
  // out; the early return keeps the second subscription from being made as well.
  if (rowsOnDemand_) {
    followStoreRows<Facture>(
        this, rows, repository, [this](const Facture& f) { return shows(f); },
        [this] {
          afterStoreReport();
          refreshApp();
        });
    return;
  }
  followStoreItems<Facture>(
      this, listFacture, repository, [this](const Facture& f) { return shows(f); },
      [this] {
        // The store's report updates listFacture only, so the displayed list is copied again
        // before the hook and the refresh run, and both find the new content.
        listFactureDisplay.assignAll(listFacture.items());
        afterStoreReport();
        refreshApp();
      });
}

bool FacturePayementController::shows(const Facture& facture) const {
  // The period is read at each call, so a newly chosen one applies to the next report without
  // subscribing again.
  return liveInStructure(facture) && createdInPeriod(facture.createAt, selectedPeriod());
}

QCoro::Task<> FacturePayementController::onReady() { co_await getAllFacture(); }

// The rest and the date are not set here; newPayementFacture fills them in when it saves.
PayementHistorieEmbedded FacturePayementController::newEntry(const Facture& facture) {
  return PayementHistorieEmbedded{.apiObjetId = facture.apiObjetId,
                                  .montantTotal = facture.montantTotal};
}

void FacturePayementController::logDepositaire(const Facture& f) {
  logLine("depositaireId -> " +
          (f.depositaireId ? std::to_string(*f.depositaireId) : std::string("null")));
}

// A missing history gives 0, null entries are skipped and an entry without an amount counts as
// zero: 20, unset and 30.5 give 50.5.
double FacturePayementController::alreadyPaid(const Facture& facture) {
  double paid = 0;
  if (facture.payementHistorie) {
    for (const auto& entry : *facture.payementHistorie) {
      if (entry) paid += entry->montantPaye.value_or(0);
    }
  }
  return paid;
}

// Expects a record with an id: two unset optionals compare equal, so without one it would match
// each listed record that has none.
void FacturePayementController::replaceInLists(const Facture& facture) {
  for (ObservableList<Facture>* list : {&listFacture, &listFactureDisplay}) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      if ((*list)[i].id == facture.id) list->set(i, facture);
    }
  }
  // The row check limits the upsert to records the model already holds, so a payment on one that
  // is not listed adds no row.
  if (facture.id && rows->rowOfId(*facture.id) >= 0) rows->upsert(facture);
  emit factureChanged(facture);
}

QCoro::Task<bool> FacturePayementController::newPayementFacture(Facture facture,
                                                                PayementHistorieEmbedded entry,
                                                                bool withFacture) {
  // A local of the coroutine, so it lasts across the wait for the save and ends with whichever
  // co_return is reached.
  const SaveHold hold = SaveHold::current();
  QPointer<FacturePayementController> self(this);
  const std::shared_ptr<ComptabiliteServices> data = services;
  // The stored invoice, not the card's copy: a payment made since counts.
  std::optional<Facture> stored = facture.id ? data->getFactureById(*facture.id) : std::nullopt;
  // Covers an invoice without an id, one the store does not find, and one deleted since the card
  // was drawn.
  if (!stored || stored->deleteAt) {
    CustomToast::errorToast();
    co_return false;
  }
  // Brought to cents before the check, so the amount compared with the rest is the very one stored
  // below. An unset amount counts as 0.
  const double amount = price::cents(entry.montantPaye.value_or(0));
  if (!price::fitsRest(amount, stored->resteApayer)) {
    CustomToast::errorToast(QStringLiteral("Le reste a payer n'est pas valide"));
    co_return false;
  }
  const double total = stored->montantTotal.value_or(0);
  const double rest = price::restToPay(stored->resteApayer.value_or(0), amount);
  // The history is rebuilt entry by entry because it hangs on shared pointers: appending to it in
  // place would also change other copies of the invoice holding the same vector, even if the save
  // then failed.
  auto history = std::make_shared<std::vector<std::shared_ptr<PayementHistorieEmbedded>>>();
  if (stored->payementHistorie) {
    for (const auto& e : *stored->payementHistorie) {
      if (e) history->push_back(std::make_shared<PayementHistorieEmbedded>(*e));
    }
  }
  entry.montantTotal = stored->montantTotal;
  entry.montantPaye = amount;
  entry.montantRestant = rest;
  // A date chosen by the caller is kept; only a missing one becomes the present moment.
  if (!entry.payedAt) entry.payedAt = Clock::now();
  history->push_back(std::make_shared<PayementHistorieEmbedded>(entry));
  stored->payementHistorie = history;
  stored->resteApayer = rest;
  stored->factureStatus = price::statusOf(rest, total);

  const auto overlay = AppLoadingOverlay::instance();
  overlay->show("");
  bool saved = false;
  try {
    co_await data->updateFacture(*stored);
    saved = true;
  } catch (const std::exception& e) {
    // The exception stops here and leaves `saved` false, so the overlay is dismissed after a
    // failure as well.
    logError("newPayementFacture " + errorText(e));
  }
  overlay->dismiss();
  // The controller may be gone after the wait, so no member is touched, yet the caller still
  // learns whether the payment was stored.
  if (!self) co_return saved;
  if (!saved) {
    CustomToast::errorToast();
    co_return false;
  }
  CustomToast::successToast();
  replaceInLists(*stored);
  refreshApp();
  if (withFacture && preview_) preview_(*stored);
  co_return true;
}

QCoro::Task<bool> FacturePayementController::deletedFacture(Facture facture) {
  QPointer<FacturePayementController> self(this);
  const std::shared_ptr<ComptabiliteServices> data = services;
  if (!Routes::haveRoleAccess(route_)) {
    CustomToast::errorToast();
    co_return false;
  }
  // The caller's copy is only the fallback for when the store finds no record with that id.
  Facture target = facture;
  if (facture.id) {
    if (std::optional<Facture> stored = data->getFactureById(*facture.id)) target = *stored;
  }
  bool deleted = false;
  try {
    deleted = co_await data->deleteFacture(target);
  } catch (const std::exception& e) {
    logError("deletedFacture " + errorText(e));
  }
  if (!self) co_return deleted;
  if (!deleted) {
    CustomToast::errorToast();
    co_return false;
  }
  // The lists follow the store's report of the deletion.
  co_await storeReported();
  co_return true;
}

}  // namespace zelvora
