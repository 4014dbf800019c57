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
  QCoro::Task<std::vector<Facture>> findAllFactures() { return facture->findAllFactures(); }

  const std::shared_ptr<FactureRepository> facture;
};

}  // namespace zelvora
