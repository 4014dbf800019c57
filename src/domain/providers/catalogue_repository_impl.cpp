#include "domain/providers/catalogue_repository_impl.h"

namespace zelvora {

QCoro::Task<std::int64_t> CatalogueRepositoryImpl::insertCatalogue(Catalogue& catalogue) {
  co_return insertRecord(catalogue);
}

QCoro::Task<std::int64_t> CatalogueRepositoryImpl::updateCatalogue(Catalogue& catalogue) {
  co_return updateRecord(catalogue);
}

QCoro::Task<bool> CatalogueRepositoryImpl::deleteCatalogue(Catalogue& catalogue) {
  co_return deleteRecord(catalogue);
}

QCoro::Task<std::vector<Catalogue>> CatalogueRepositoryImpl::findAllMesCreations() {
  return listRecords();
}

QCoro::Task<std::vector<Catalogue>> CatalogueRepositoryImpl::findAllCataloguesByPublic(
    bool isPublic) {
  const std::shared_ptr<objectdb::ObjectDb> db = database;
  co_await syncRecord(0);
  co_return catalogues(*db)
      .deleteAtIsNull()
      .isPublicEqualTo(isPublic)
      .sortByUpdateAtDesc()
      .findAll();
}

QCoro::Task<> CatalogueRepositoryImpl::sync(std::int64_t id) { return syncRecord(id); }

}  // namespace zelvora
