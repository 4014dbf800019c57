#pragma once

#include <QCoroTask>
#include <cstdint>
#include <vector>

#include "domain/models/tache.h"

namespace zelvora {

// The planning tasks of the local database.
class TacheRepository {
 public:
  virtual ~TacheRepository() = default;

  // The frame's insert; the current user becomes the task's creator.
  virtual QCoro::Task<std::int64_t> insertTache(Tache& tache) = 0;
  virtual QCoro::Task<std::int64_t> updateTache(Tache& tache) = 0;
  virtual QCoro::Task<bool> deleteTache(Tache& tache) = 0;
  virtual QCoro::Task<std::vector<Tache>> findAllTaches() = 0;
  // The current structure's tasks assigned to this account or created by the current user.
  virtual QCoro::Task<std::vector<Tache>> findAllTacheByEmployeAccountId(
      std::int64_t employeAccountId) = 0;
  virtual QCoro::Task<> sync(std::int64_t id) = 0;
};

}  // namespace zelvora
