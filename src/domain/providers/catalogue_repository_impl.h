#pragma once

#include "domain/core/interfaces/catalogue_repository.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/catalogue_schema.h"

namespace zelvora {

// The catalogue entries over the repository frame.
class CatalogueRepositoryImpl final
    : public CatalogueRepository,
      public RepositoryFrame<Catalogue, &SynchronisationSmartRepository::syncCatalogueSchema,
                             CatalogueQuery> {
 public:
  QCoro::Task<std::int64_t> insertCatalogue(Catalogue& catalogue) override;
  QCoro::Task<std::int64_t> updateCatalogue(Catalogue& catalogue) override;
  QCoro::Task<bool> deleteCatalogue(Catalogue& catalogue) override;
  QCoro::Task<std::vector<Catalogue>> findAllMesCreations() override;
  QCoro::Task<std::vector<Catalogue>> findAllCataloguesByPublic(bool isPublic) override;
  QCoro::Task<> sync(std::int64_t id) override;
};

}  // namespace zelvora
