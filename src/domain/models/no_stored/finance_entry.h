#pragma once

#include <cstdint>
#include <optional>

#include "core/date_time.h"
#include "domain/models/depense.h"
#include "domain/models/facture.h"

namespace zelvora {

// What the finances export shows of an invoice (money in) or an expense
// (money out); read from the stored fields, or taken from a record. Never stored.
struct FinanceEntry {
  bool entree = true;  // an invoice; false: an expense
  std::optional<std::int64_t> id;
  std::optional<FactureStatus> factureStatus;        // invoices
  std::optional<DemandeDepenseState> depenseState;   // expenses
  std::optional<double> montantTotalHt;              // invoices
  std::optional<double> montantTotal;                // an expense's sum
  std::optional<double> resteApayer;                 // invoices
  std::optional<double> remise;                      // invoices
  std::optional<PayementType> payementType;          // invoices
  std::optional<DepenseType> depenseType;            // expenses
  std::optional<DateTime> updateAt;

  static FinanceEntry of(const Facture& f) {
    return {.entree = true,
            .id = f.id,
            .factureStatus = f.factureStatus,
            .montantTotalHt = f.montantTotalHt,
            .montantTotal = f.montantTotal,
            .resteApayer = f.resteApayer,
            .remise = f.remise,
            .payementType = f.payementType,
            .updateAt = f.updateAt};
  }
  static FinanceEntry of(const Depense& d) {
    return {.entree = false,
            .id = d.id,
            .depenseState = d.depenseState,
            .montantTotal = d.sommeDepense,
            .depenseType = d.depenseType,
            .updateAt = d.updateAt};
  }
};

}  // namespace zelvora
