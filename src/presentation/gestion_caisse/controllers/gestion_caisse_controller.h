#pragma once

#include <QVariantMap>

#include "presentation/core/components/facture_payement_controller.h"

namespace zelvora {

// The cash desk ("/caisse"): the signed-in user's invoices and receipts of
// the chosen period, and the two figures over them.
class GestionCaisseController : public FacturePayementController {
  Q_OBJECT

 public:
  explicit GestionCaisseController(std::shared_ptr<ComptabiliteServices> services);

  QCoro::Task<> getAllFacture() override;
  // The two figure cards: "Recette total" (paid so far) and "Impayees" (what
  // is left on the open invoices).
  void provideStats(const CashDeskFigures& figures);
  // The start of a period, local time, from the clock.
  static DateTime getPeriodRange(int periodId);

  ObservableList<QVariantMap> stats;

 protected:
  // Only the signed-in user's invoices.
  bool shows(const Facture& facture) const override;
  // The figures read again from the store.
  void afterStoreReport() override;

 private:
  static std::int64_t signedInUserId();
};

}  // namespace zelvora
