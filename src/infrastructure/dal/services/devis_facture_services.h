#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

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
  // The invoice of a sale and its sold items' counters, all stored or none.
  QCoro::Task<std::int64_t> insertFactureVente(Facture& f, std::vector<Equipement>& soldItems) {
    return facture->insertFactureVente(f, soldItems);
  }
  QCoro::Task<std::vector<Facture>> findAllFactures() { return facture->findAllFactures(); }

  const std::shared_ptr<FactureRepository> facture;
};

}  // namespace zelvora
