#pragma once

#include <QCoroTask>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/date_time.h"
#include "core/list/list_rows.h"
#include "domain/core/interfaces/record_repository.h"
#include "domain/models/depense.h"

namespace zelvora {

// The expenses and expense requests of the local database. Insert, update and logical delete are
// the repository frame's; every list pulls the collection first and reads the
// current structure's records not deleted, newest change first.
class DepenseRepository : public RecordRepository<Depense> {
 public:
  QCoro::Task<std::int64_t> insertDepense(Depense& depense) { return insert(depense); }
  QCoro::Task<std::int64_t> updateDepense(Depense& depense) { return update(depense); }
  QCoro::Task<bool> deleteDepense(Depense& depense) { return remove(depense); }
  virtual QCoro::Task<std::vector<Depense>> findAllDepenses() = 0;
  // Created between start and end, both included.
  virtual QCoro::Task<std::vector<Depense>> findAllDepensesByCreateDateBetween(DateTime start,
                                                                               DateTime end) = 0;
  // The same as rows of a list whose records are built when shown. By
  // default, from the records findAllDepensesByCreateDateBetween gives.
  virtual QCoro::Task<ListRows<Depense>> findDepenseRowsByCreateDateBetween(DateTime start,
                                                                            DateTime end) {
    co_return rowsOfRecords(co_await findAllDepensesByCreateDateBetween(start, end));
  }
  // In the period and state (the state comes first).
  virtual QCoro::Task<std::vector<Depense>> findAllDepensesByCreateDateBetweenByState(
      DemandeDepenseState state, DateTime start, DateTime end,
      Reading reading = Reading::AfterPull) = 0;
  // As the previous, asked for by the user.
  virtual QCoro::Task<std::vector<Depense>> findAllDepensesByCreateDateBetweenByStateByAccount(
      DemandeDepenseState state, DateTime start, DateTime end, std::int64_t userId,
      Reading reading = Reading::AfterPull) = 0;
  // The expenses of a purchase order.
  virtual QCoro::Task<std::vector<Depense>> findAllDepensesByCommandeId(
      std::int64_t commandeId) = 0;
  // The repeat of a recurring expense: in one write transaction, stores `copy`
  // as given (its id and createAt set by the caller; updateAt and the account
  // reference stamped) unless a record already has its id, and marks the stored
  // `source` as repeated (alreadyDuplicate, updateAt); then starts their push.
  // Nothing is written when the stored source is missing, deleted or already
  // marked. True when the copy was stored by this call.
  virtual QCoro::Task<bool> insertDepenseRepeat(Depense& copy, const Depense& source) = 0;
};

}  // namespace zelvora
