#pragma once

#include <QCoroTask>
#include <cstdint>
#include <vector>

#include "domain/core/interfaces/record_repository.h"
#include "domain/models/tache.h"

namespace zelvora {

// The planning tasks of the local database.
class TacheRepository : public RecordRepository<Tache> {
 public:
  // The frame's insert; the current user becomes the task's creator.
  QCoro::Task<std::int64_t> insertTache(Tache& tache) { return insert(tache); }
  QCoro::Task<std::int64_t> updateTache(Tache& tache) { return update(tache); }
  QCoro::Task<bool> deleteTache(Tache& tache) { return remove(tache); }
  virtual QCoro::Task<std::vector<Tache>> findAllTaches(Reading reading = Reading::AfterPull) = 0;
  // The current structure's tasks assigned to this account or created by the current user.
  virtual QCoro::Task<std::vector<Tache>> findAllTacheByEmployeAccountId(
      std::int64_t employeAccountId, Reading reading = Reading::AfterPull) = 0;
};

}  // namespace zelvora
