/*
 * Loads, searches, saves and deletes suppliers, and opens the order dialog for one of them. Rows
 * live in listFournisseur, while the cards are drawn from listFournisseurDisplay, a sorted and
 * searchable filter over it. Saves and deletions go through saveRecord and deleteRecord, which
 * receive the store calls and the list changes as callbacks. The forms read their supplier from
 * two holders, which are replaced after a new supplier is saved and announced by holdersReplaced.
 */
#include "presentation/gestion_fournisseur/controllers/fournisseur_controller.h"

#include <QPointer>
#include <QWidget>
#include <exception>

#include "core/clock.h"
#include "core/error_text.h"
#include "core/list/record_rows.h"
#include "core/log.h"
#include "core/translation_store.h"
#include "domain/models/console_text.h"
#include "domain/providers/session_state.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/components/supplier_order_hook.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/follow_rows.h"

namespace zelvora {
// Members are initialised in the order the class declares them: listFournisseurDisplay is built
// over listFournisseur, so it must stay declared after it.
FournisseurController::FournisseurController(std::shared_ptr<FourniseurServices> data)
    : services(std::move(data)),
      listFournisseur(makeRecordListModel<Fourniseur>(this)),
      listFournisseurDisplay(new RecordListFilter(listFournisseur, this)),
      fournisseurEdit(std::make_shared<Holder>(std::make_shared<Fourniseur>())),
      fournisseurSideForm(std::make_shared<Holder>(std::make_shared<Fourniseur>())) {
  listFournisseurDisplay->setSearchColumns({QStringLiteral("nom"), QStringLiteral("adresse")});
  listFournisseurDisplay->sortBy(QStringLiteral("updateAt"), Qt::DescendingOrder);
  followStoreRows<Fourniseur>(this, listFournisseur, services ? services->fourniseur : nullptr);
}

QCoro::Task<> FournisseurController::onReady() { co_await getAllFournisseur(); }

QCoro::Task<> FournisseurController::getAllFournisseur() {
  QPointer<FournisseurController> self(this);
  // This copy keeps the services alive through the read, even if the controller is destroyed while
  // the coroutine is suspended.
  const std::shared_ptr<FourniseurServices> data = services;
  showProcessingOverlay();
  // The suppliers' ids and change times; a record is built when its card is
  // drawn (and written to the console then).
  ListRows<Fourniseur> list;
  try {
    list = co_await data->findFourniseurRows();
  } catch (const std::exception& e) {
    logError("getAllFournisseur " + errorText(e));
  }
  // Hidden before the check on `self`, so that the overlay also goes away when the controller did
  // not survive the read.
  hideProcessingOverlay();
  if (!self) co_return;
  listFournisseur->setRows(loggedRows<Fourniseur>(
      std::move(list), [](const Fourniseur& f) { logLine(consoleText(f)); }));
  logLine("getAllFournisseur");
}

// Works on a copy, so the form's own record is not given the structure id; a null pointer counts
// as a blank supplier.
QCoro::Task<> FournisseurController::addNewUserAccount(std::shared_ptr<Fourniseur> fournisseur,
                                                       bool saveAndBack) {
  Fourniseur copy = fournisseur ? *fournisseur : Fourniseur{};
  copy.structureId = SessionState::shared()->currentStructure->id;
  SaveSteps<Fourniseur> steps = saveSteps();
  // Both members receive the same new holder, and the old holders are dropped rather than updated.
  // Whoever shows the old record must therefore read the member again on holdersReplaced, which is
  // emitted only once both are in place.
  steps.reset = [this] {
    auto fresh = std::make_shared<Holder>(std::make_shared<Fourniseur>());
    fournisseurEdit = fresh;
    fournisseurSideForm = fresh;
    emit holdersReplaced();
  };
  steps.back = saveAndBack;
  steps.what = "addNewUserAccount";
  co_await saveRecord(this, std::move(copy), std::move(steps));
}

// Unlike addNewUserAccount, sets no structure id and no reset step: the list screen puts a new
// record into fournisseurEdit each time before it opens the form.
QCoro::Task<> FournisseurController::updateUserAccount(std::shared_ptr<Fourniseur> fournisseur) {
  Fourniseur copy = fournisseur ? *fournisseur : Fourniseur{};
  SaveSteps<Fourniseur> steps = saveSteps();
  steps.back = true;
  steps.what = "updateUserAccount";
  co_await saveRecord(this, std::move(copy), std::move(steps));
}

// The store callbacks own a reference to the services and do not need the controller; `stored`
// does, since it updates the list.
SaveSteps<Fourniseur> FournisseurController::saveSteps() {
  const std::shared_ptr<FourniseurServices> data = services;
  return {.insert = [data](Fourniseur& f) { return data->insertFourniseur(f); },
          .update = [data](Fourniseur& f) { return data->updateFourniseur(f); },
          .stored = [this](const Fourniseur& f) { listFournisseur->upsert(f); }};
}

QCoro::Task<> FournisseurController::deletedUserAccount(Fourniseur fournisseur) {
  const std::shared_ptr<FourniseurServices> data = services;
  DeleteSteps<Fourniseur> steps{
      .dropShown = [this](std::int64_t id) { listFournisseur->remove(id); },
      .remove = [data](Fourniseur& f) { return data->deleteFourniseur(f); },
      .what = "deletedUserAccount"};
  // The repaint flag is flipped only when deleteRecord returns true.
  const bool open = co_await deleteRecord(this, std::move(fournisseur), std::move(steps));
  if (open) refreshApp();
}

// Changes the filter only; listFournisseur keeps its rows, so clearing the text brings them back
// without a new read.
void FournisseurController::searchUserAccount(const QString& text) {
  listFournisseurDisplay->setSearchText(text);
}

QCoro::Task<> FournisseurController::commander(Fourniseur fournisseur, QWidget* context) {
  // The widget may be destroyed while the products are read; the pointer handed to the dialog is
  // then null.
  QPointer<QWidget> over(context);
  auto products = std::make_shared<EquipementServices>();
  std::vector<Equipement> list;
  try {
    // A supplier without an id is looked up as 0. If the read fails, the error is logged and the
    // dialog still opens, with an empty product list.
    list = co_await products->findAllEquipementsByFourniseur(fournisseur.id.value_or(0));
  } catch (const std::exception& e) {
    logError("findAllEquipementsByFourniseur " + errorText(e));
  }
  const SupplierOrderDialog& dialog = supplierOrderDialog();
  // The dialog is a hook set elsewhere; while it is empty the order stops here with a log line,
  // since calling an empty function would throw.
  if (!dialog) {
    logLine("launchCommandeWhatsapp: no supplier order dialog yet");
    co_return;
  }
  dialog(fournisseur, std::move(list), over.data());
}

}  // namespace zelvora
