#pragma once

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/date_time.h"
#include "core/observable.h"
#include "core/page_controller.h"
#include "domain/models/facture.h"
#include "infrastructure/dal/services/comptabilite_services.h"

namespace zelvora {

class RecordListModel;

// What the cash desk and the invoices page share: the records of the chosen
// period (the list's rows: whole records kept in the observable lists, or,
// for a page that loads rows on demand, ids and change times whose records
// are built when shown), the payments of open invoices and the deletion of
// receipts. A
// payment or a deletion works on the invoice as stored at that moment, never
// on the copy a card was drawn from, so two of them in a row keep both.
class FacturePayementController : public PageController {
  Q_OBJECT

 public:
  // Opens the A4 preview of an invoice with its share action.
  using Preview = std::function<void(const Facture&)>;

  FacturePayementController(std::shared_ptr<ComptabiliteServices> services, std::string route,
                            int period, bool rowsOnDemand = false);

  QCoro::Task<> onReady() override;
  // Reloads the lists of the chosen period.
  virtual QCoro::Task<> getAllFacture() = 0;

  // The payment entry the dialog starts from: the invoice's account reference
  // and total.
  static PayementHistorieEmbedded newEntry(const Facture& facture);
  // Writes "depositaireId -> " and the record's depositor to the console, as
  // the list does for each entry it draws.
  static void logDepositaire(const Facture& facture);
  // The sum of the amounts of the invoice's payments.
  static double alreadyPaid(const Facture& facture);

  // Records `entry.montantPaye` on the stored invoice: appends the entry
  // (its total and rest taken from the stored invoice), sets the rest and the
  // status by the cents rule and saves it. An amount above the stored rest is
  // refused. The success toast shows once the invoice is stored; a failure
  // shows the error toast. With `withFacture`, the A4 preview opens after.
  // Returns true when the payment was stored.
  QCoro::Task<bool> newPayementFacture(Facture facture, PayementHistorieEmbedded entry,
                                       bool withFacture);
  // Deletes a receipt logically (when the role may open the page), then
  // reloads. True when the deletion was stored.
  QCoro::Task<bool> deletedFacture(Facture facture);
  void refreshApp() { refreshFlag = !refreshFlag(); }

  const std::string& route() const { return route_; }
  void setPreview(Preview preview) { preview_ = std::move(preview); }

  bool rowsOnDemand() const { return rowsOnDemand_; }

  const std::shared_ptr<ComptabiliteServices> services;
  // The list's rows, following the store; filled from listFactureDisplay
  // unless the page loads rows on demand.
  RecordListModel* const rows;
  Observable<int> selectedPeriod;
  ObservableList<Facture> listFacture;
  ObservableList<Facture> listFactureDisplay;
  Observable<bool> refreshFlag{false};

 signals:
  // A record of the lists changed in place (a payment).
  void factureChanged(const Facture& facture);

 protected:
  // Replaces the record with that id in both lists.
  void replaceInLists(const Facture& facture);
  // Whether a stored invoice belongs to the lists: of the current structure,
  // not deleted, created in the chosen period.
  virtual bool shows(const Facture& facture) const;
  // After the store's report changed the lists.
  virtual void afterStoreReport() {}

 private:
  std::string route_;
  Preview preview_;
  bool rowsOnDemand_;
};

}  // namespace zelvora
