/*
 * Forwards catalogue reads and writes to one repository, obtained from sharedRepository on
 * construction, and returns the repository's task unchanged.
 */
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "domain/providers/catalogue_repository_impl.h"

namespace zelvora {

// The catalogue pages' reads and writes.
class CatalogueServices {
 public:
  CatalogueServices()
      : catalogue(sharedRepository<CatalogueRepository, CatalogueRepositoryImpl>()) {}

  QCoro::Task<std::vector<Catalogue>> findAllMesCreations() {
    return catalogue->findAllMesCreations();
  }
  // The flag is fixed to true here, so callers cannot choose it.
  QCoro::Task<std::vector<Catalogue>> findAllCataloguesByPublic() {
    return catalogue->findAllCataloguesByPublic(true);
  }
  // The record goes on by reference, without a copy here, so keep it alive until the task ends.
  QCoro::Task<std::int64_t> insertCatalogue(Catalogue& c) { return catalogue->insertCatalogue(c); }
  QCoro::Task<std::int64_t> updateCatalogue(Catalogue& c) { return catalogue->updateCatalogue(c); }
  QCoro::Task<bool> deleteCatalogue(Catalogue& c) { return catalogue->deleteCatalogue(c); }

  const std::shared_ptr<CatalogueRepository> catalogue;
};

}  // namespace zelvora
