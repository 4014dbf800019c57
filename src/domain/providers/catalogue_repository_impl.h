/*
 * Declares the catalogue reads on top of the frame template, which takes the interface to
 * implement and the query type as its arguments.
 */
#pragma once

#include "domain/core/interfaces/catalogue_repository.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/catalogue_schema.h"

namespace zelvora {

// The catalogue entries over the repository frame.
class CatalogueRepositoryImpl final : public RepositoryFrame<CatalogueRepository, CatalogueQuery> {
 public:
  QCoro::Task<std::vector<Catalogue>> findAllMesCreations() override;
  QCoro::Task<std::vector<Catalogue>> findAllCataloguesByPublic(bool isPublic) override;
};

}  // namespace zelvora
