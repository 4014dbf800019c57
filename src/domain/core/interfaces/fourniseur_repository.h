#pragma once

#include <QCoroTask>
#include <cstdint>
#include <vector>

#include "core/list/list_rows.h"
#include "domain/core/interfaces/record_repository.h"
#include "domain/models/fourniseur.h"

namespace zelvora {

// The suppliers of the local database, each change pushed to the backend.
class FourniseurRepository : public RecordRepository<Fourniseur> {
 public:
  // Stamps the record (dates, id when it has none, account reference), stores
  // it and starts its push; returns its id. The record is changed in place.
  QCoro::Task<std::int64_t> insertFourniseur(Fourniseur& fourniseur) { return insert(fourniseur); }
  // Renews updateAt, stores the record and starts its push; returns its id.
  QCoro::Task<std::int64_t> updateFourniseur(Fourniseur& fourniseur) { return update(fourniseur); }
  // Sets deleteAt and updateAt, stores the record and starts its push; true
  // when it was stored under its own id.
  QCoro::Task<bool> deleteFourniseur(Fourniseur& fourniseur) { return remove(fourniseur); }
  // After a pull: the current structure's records not deleted, newest change first.
  virtual QCoro::Task<std::vector<Fourniseur>> findAllFourniseurs() = 0;
  // The same as rows of a list whose records are built when shown. By
  // default, from the records findAllFourniseurs gives.
  virtual QCoro::Task<ListRows<Fourniseur>> findFourniseurRows() {
    co_return rowsOfRecords(co_await findAllFourniseurs());
  }
};

}  // namespace zelvora
