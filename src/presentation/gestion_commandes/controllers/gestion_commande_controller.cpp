/*
 * Keeps the list of purchase orders in the status chosen by statusFilter, and carries out their
 * creation, status changes and deletion. Loads fill the commandes model, which commandesDisplay
 * sorts for the page; later changes come in through the store's reports, filtered by the same
 * status. The write methods are coroutines that hold their own reference to the services and check
 * that the controller still exists after waiting. After a failed status change or deletion the
 * list is read again, while a failed insert is left to the shared save flow.
 */
#include "presentation/gestion_commandes/controllers/gestion_commande_controller.h"

#include <QPointer>
#include <exception>

#include "core/clock.h"
#include "core/error_text.h"
#include "core/list/record_rows.h"
#include "core/log.h"
#include "domain/models/console_text.h"
#include "domain/providers/session_state.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/follow_rows.h"
#include "presentation/core/save_flow.h"
#include "presentation/core/launch_whatsapp.h"
#include "presentation/core/util/path/pdf_preview.h"
#include "presentation/gestion_commandes/commande_whatsapp.h"

namespace zelvora {

// The filter is built on commandes, so commandes must stay declared before commandesDisplay in the
// class: members are initialised in declaration order. The blank orders read the session, so a
// user and a structure must be set before a controller is created.
GestionCommandeController::GestionCommandeController(
    std::shared_ptr<CommandeServices> commandes_, std::shared_ptr<DepenseServices> depenses)
    : commandeServices(std::move(commandes_)),
      depenseServices(std::move(depenses)),
      commandes(makeRecordListModel<Commande>(this)),
      commandesDisplay(new RecordListFilter(commandes, this)),
      commandeEdit(std::make_shared<Holder>(std::make_shared<Commande>(blankCommande()))),
      commandeSideForm(std::make_shared<Holder>(std::make_shared<Commande>(blankCommande()))) {
  // The default preview; setPreview replaces it.
  preview_ = [](const Commande& c, std::function<void()> share) {
    pdfPreviewCommande(c, std::move(share));
  };
  // Newest change first, where a reload would put each row.
  commandesDisplay->sortBy(QStringLiteral("updateAt"), Qt::DescendingOrder);
  // The condition reads statusFilter each time it is called, so it follows a changed filter
  // without being registered again. With EN_COURS shown, an order that becomes LIVRE no longer
  // meets it.
  followStoreRows<Commande>(
      this, commandes, commandeServices ? commandeServices->commande : nullptr,
      [this](const Commande& c) {
        return liveInStructure(c) && c.commandeStatus == statusFilter.value();
      },
      [this] { refreshApp(); });
}

// Requires a signed-in user and a current structure. The creation time is that of the blank, and
// insertCommande in this class leaves it as it is.
Commande GestionCommandeController::blankCommande() {
  const auto session = SessionState::shared();
  Commande c;
  c.structureId = session->currentStructure->id;
  c.userAccountId = session->currentUser->id;
  c.userAccount = std::make_shared<UserAccountEmbedded>(
      record::fromMap<UserAccountEmbedded>(record::toMap(*session->currentUser)));
  c.commandeStatus = CommandeStatus::EN_COURS;
  c.createAt = Clock::now();
  return c;
}

QCoro::Task<> GestionCommandeController::onReady() { co_await getAllCommande(); }

QCoro::Task<> GestionCommandeController::getAllCommande() {
  QPointer<GestionCommandeController> self(this);
  // A copy of the shared pointer keeps the service alive through the wait, even if the controller
  // is destroyed.
  const std::shared_ptr<CommandeServices> services = commandeServices;
  // Read once before the wait, so the query keeps the status that was chosen when the load began.
  const CommandeStatus status = statusFilter.value();
  const auto overlay = AppLoadingOverlay::instance();
  overlay->show("");
  // The orders' ids and change times; a record is built when its card is
  // drawn (and written to the console then).
  ListRows<Commande> rows;
  try {
    rows = co_await services->findCommandeRowsByStatus(status);
  } catch (const std::exception& e) {
    logError("getAllCommande " + errorText(e));
  }
  // The overlay is held in a local and closed before the check of self, so it goes away even when
  // the page has been left.
  overlay->dismiss();
  if (!self) co_return;
  // Replaces the whole list. After a failed query rows is still empty, so the list becomes empty
  // too.
  commandes->setRows(
      loggedRows<Commande>(std::move(rows), [](const Commande& c) { logLine(consoleText(c)); }));
  logLine("getAllCommande");
}

QCoro::Task<> GestionCommandeController::insertCommande(Commande commande, bool saveAndBack) {
  const std::shared_ptr<CommandeServices> services = commandeServices;
  // The text is fixed from the order as passed in, before the save, and is used only by the share
  // action once the order is stored.
  const std::string message = supplierOrderMessage(commande);
  // The total is always worked out from the lines, so a montantTotal set by the caller is
  // replaced.
  Commande copy = record::copyWith(commande,
                                   record::with<&Commande::montantTotal>(commandeTotal(commande)));
  // The structure current at the time of saving wins over the one the form was opened with.
  copy.structureId = SessionState::shared()->currentStructure->id;
  if (!copy.commandeStatus) copy.commandeStatus = CommandeStatus::EN_COURS;
  SaveSteps<Commande> steps{
      .insert = [services](Commande& c) { return services->insertCommande(c); },
      .stored =
          [this](const Commande& c) {
            // A new order enters the visible list only if it matches the filter: one saved as
            // EN_COURS is not added while LIVRE is shown.
            if (c.commandeStatus == statusFilter.value()) commandes->upsert(c);
          },
      .reset =
          [this] {
            // The holder itself is replaced, not just its value, so anything bound to the old one
            // must take the new one when holdersReplaced is emitted. The signal comes last, once
            // both members are set.
            auto fresh = std::make_shared<Holder>(std::make_shared<Commande>(blankCommande()));
            commandeEdit = fresh;
            commandeSideForm = fresh;
            emit holdersReplaced();
          },
      // Once stored, its document, whose share action sends the message.
      .then =
          [this, message](const Commande& c) {
            const QString phone = QString::fromStdString(
                c.fourniseurAccount ? c.fourniseurAccount->phone.value_or("") : "");
            const QString text = QString::fromStdString(message);
            // Nothing opens if setPreview was given an empty function. The share action carries
            // copies, since it may run long after this step has ended; without a supplier the
            // phone is empty.
            if (preview_) preview_(c, [phone, text] { launchWhatsapp(phone, text); });
          },
      .back = saveAndBack,
      .what = "insertCommande"};
  co_await saveRecord(this, std::move(copy), std::move(steps));
}

QCoro::Task<> GestionCommandeController::updateCommande(Commande commande) {
  QPointer<GestionCommandeController> self(this);
  const std::shared_ptr<CommandeServices> services = commandeServices;
  const std::shared_ptr<DepenseServices> depenses = depenseServices;
  const auto overlay = AppLoadingOverlay::instance();
  overlay->show("");
  std::int64_t id = 0;
  // The reload has to wait until after the catch block, because a co_await is not allowed inside a
  // handler; the flag carries the outcome there. deleteCommande does the same.
  bool failed = false;
  try {
    id = co_await services->updateCommande(commande);
    // The order is saved first and its expense requests are looked up with the id that save
    // returned. They are then handled one after another, and an exception skips those that remain.
    std::vector<Depense> linked = co_await depenses->findAllDepensesByCommandeId(id);
    // An order without a status is treated as EN_COURS, so its requests go back to pending.
    const CommandeStatus status = commande.commandeStatus.value_or(CommandeStatus::EN_COURS);
    for (Depense& d : linked) {
      switch (status) {
        case CommandeStatus::LIVRE:
          d.depenseState = DemandeDepenseState::VALIDE;
          co_await depenses->updateDepense(d);
          break;
        case CommandeStatus::ANNULER:
          // Set before the deletion, so the record handed to the service already carries the
          // rejection.
          d.depenseState = DemandeDepenseState::REGETE;
          co_await depenses->deleteDepense(d);
          break;
        case CommandeStatus::EN_COURS:
          d.depenseState = DemandeDepenseState::EN_ATTENTTE;
          co_await depenses->updateDepense(d);
          break;
      }
    }
  } catch (const std::exception& e) {
    logError("updateCommande " + errorText(e));
    failed = true;
  }
  overlay->dismiss();
  // The store's report brings the change; a failure shows the list as stored.
  if (!self || !failed) co_return;
  CustomToast::errorToast();
  co_await getAllCommande();
}

QCoro::Task<> GestionCommandeController::deleteCommande(Commande commande) {
  QPointer<GestionCommandeController> self(this);
  const std::shared_ptr<CommandeServices> services = commandeServices;
  const auto overlay = AppLoadingOverlay::instance();
  overlay->show("");
  bool failed = false;
  try {
    co_await services->deleteCommande(commande);
  } catch (const std::exception& e) {
    logError("deleteCommande " + errorText(e));
    failed = true;
  }
  overlay->dismiss();
  if (!self) co_return;
  // The store's report removes the row; a failure shows the list as stored.
  if (failed) {
    CustomToast::errorToast();
    co_await getAllCommande();
  }
  // The orders page stays where it is.
  if (self) refresh();
}

}  // namespace zelvora
