#pragma once

#include <memory>

#include "presentation/core/components/facture_payement_controller.h"

namespace zelvora {

// The invoices and receipts page ("/factures") and the receipt form page
// ("/factures/create"): every record of the structure in the chosen period,
// payments, deletions and new cash receipts.
class GestionFactureDevisController : public FacturePayementController {
  Q_OBJECT

 public:
  explicit GestionFactureDevisController(std::shared_ptr<ComptabiliteServices> services);

  QCoro::Task<> getAllFacture() override;
  // Stores a new cash receipt built from the filled one through saveRecord,
  // and returns it (its id 0 when the store failed, which shows the error
  // toast and keeps the form); both forms then start from a blank receipt and
  // the lists of the period are read again. With saveAndBack the form page
  // closes with the success toast.
  QCoro::Task<Facture> saveRecette(Facture recette, bool saveAndBack = true);

  // A blank receipt: paid in cash.
  static std::shared_ptr<Facture> blankRecette();
  // The receipt's amount before tax: total / (1 + rate / 100), to the cent.
  static double montantHt(double total, double taxRate);

  // The client recorded in every receipt: the current structure.
  ClientEmbedded defaultClient;
  // What the form page and the desktop side form fill.
  Observable<std::shared_ptr<Facture>> currentRecette{blankRecette()};
  Observable<std::shared_ptr<Facture>> sideFormRecette{blankRecette()};
};

}  // namespace zelvora
