/*
 * Reads catalogue entries, one list through the repository frame and one by its own query on the
 * local store.
 */
#include "domain/providers/catalogue_repository_impl.h"

namespace zelvora {

QCoro::Task<std::vector<Catalogue>> CatalogueRepositoryImpl::findAllMesCreations() {
  return listRecords();
}

QCoro::Task<std::vector<Catalogue>> CatalogueRepositoryImpl::findAllCataloguesByPublic(
    bool isPublic) {
  // This reference keeps the store alive while the coroutine is suspended.
  const std::shared_ptr<objectdb::ObjectDb> db = database;
  co_await syncRecord(0);
  co_return catalogues(*db)
      .deleteAtIsNull()
      .isPublicEqualTo(isPublic)
      .sortByUpdateAtDesc()
      .findAll();
}

}  // namespace zelvora
