#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "core/list/record_list_filter.h"
#include "core/list/record_list_model.h"
#include "core/observable.h"
#include "core/page_controller.h"
#include "domain/models/commande.h"
#include "infrastructure/dal/services/commande_services.h"
#include "infrastructure/dal/services/depense_services.h"

namespace zelvora {

// The purchase orders of the current structure in one status: the list, the
// orders the phone page and the desktop side form prepare, saving a new
// order (then its document with the supplier's message), status changes with
// the linked expense requests, and deletions.
class GestionCommandeController : public PageController {
  Q_OBJECT

 public:
  using Holder = Observable<std::shared_ptr<Commande>>;
  // Opens the order document with its share action (tests record it).
  using Preview = std::function<void(const Commande&, std::function<void()> share)>;

  GestionCommandeController(std::shared_ptr<CommandeServices> commandeServices,
                            std::shared_ptr<DepenseServices> depenseServices);

  QCoro::Task<> onReady() override;
  QCoro::Task<> getAllCommande();
  // Stores the order with its total under the current structure; once it is
  // stored, tells so (closing the form page first with `saveAndBack`) and
  // offers its document, whose share action sends the supplier the message.
  // A failed store shows the error, keeps the form as typed and offers
  // nothing. The list follows the store's report: no reload.
  QCoro::Task<> insertCommande(Commande commande, bool saveAndBack = true);
  // Saves a status change and moves the order's expense requests with it:
  // LIVRE validates them, ANNULER rejects and deletes them, EN_COURS puts
  // them back to pending. The list follows the store's report; after a
  // failure it is read again.
  QCoro::Task<> updateCommande(Commande commande);
  // Deletes the order logically; the page stays.
  QCoro::Task<> deleteCommande(Commande commande);
  void refreshApp() { refreshFlag.set(!refreshFlag.value()); }
  // A new order of the signed-in user for the current structure.
  static Commande blankCommande();

  void setPreview(Preview preview) { preview_ = std::move(preview); }

  const std::shared_ptr<CommandeServices> commandeServices;
  const std::shared_ptr<DepenseServices> depenseServices;
  RecordListModel* const commandes;
  // What the page shows: `commandes`, newest change first.
  RecordListFilter* const commandesDisplay;
  Observable<bool> refreshFlag{false};
  Observable<CommandeStatus> statusFilter{CommandeStatus::EN_COURS};
  std::shared_ptr<Holder> commandeEdit;
  std::shared_ptr<Holder> commandeSideForm;

 signals:
  void holdersReplaced();

 private:
  Preview preview_;
};

}  // namespace zelvora
