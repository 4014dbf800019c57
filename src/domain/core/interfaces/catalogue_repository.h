#pragma once

#include <QCoroTask>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/date_time.h"
#include "domain/core/interfaces/record_repository.h"
#include "domain/models/catalogue.h"

namespace zelvora {

// The catalogue entries of the local database. Insert, update and logical delete are
// the repository frame's; every list pulls the collection first and reads the
// current structure's records not deleted, newest change first.
class CatalogueRepository : public RecordRepository<Catalogue> {
 public:
  QCoro::Task<std::int64_t> insertCatalogue(Catalogue& catalogue) { return insert(catalogue); }
  QCoro::Task<std::int64_t> updateCatalogue(Catalogue& catalogue) { return update(catalogue); }
  QCoro::Task<bool> deleteCatalogue(Catalogue& catalogue) { return remove(catalogue); }
  // The current structure's own entries, public or not.
  virtual QCoro::Task<std::vector<Catalogue>> findAllMesCreations() = 0;
  // Entries of every structure whose isPublic equals the flag.
  virtual QCoro::Task<std::vector<Catalogue>> findAllCataloguesByPublic(bool isPublic) = 0;
};

}  // namespace zelvora
