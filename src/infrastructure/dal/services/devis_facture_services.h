#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "domain/prices/price_rules.h"
#include "domain/providers/devis_repository_impl.h"
#include "domain/providers/facture_repository_impl.h"

namespace zelvora {

// The point of sale's save: sales and quotes alike are stored as invoices.
class DevisFactureServices {
 public:
  DevisFactureServices() : facture(sharedRepository<FactureRepository, FactureRepositoryImpl>()) {
    sharedRepository<DevisRepository, DevisRepositoryImpl>();
  }

  QCoro::Task<std::int64_t> insertFacture(Facture& f) { return facture->insertFacture(f); }
  // The invoice of a sale and its sold items' counters, all stored or none,
  // with the rates it was priced with kept on this device.
  QCoro::Task<std::int64_t> insertFactureVente(Facture& f, std::vector<Equipement>& soldItems,
                                               const price::Rates& pricedWith) {
    return facture->insertFactureVente(f, soldItems, pricedWith);
  }
  QCoro::Task<std::vector<Facture>> findAllFactures() { return facture->findAllFactures(); }

  // The rates an invoice is printed with before its figures are read
  // (output::printedRates): those its sale was priced with where it was made
  // on this device, else the current structure's.
  static price::Rates printingRates(const Facture& f);

  const std::shared_ptr<FactureRepository> facture;
};

}  // namespace zelvora
