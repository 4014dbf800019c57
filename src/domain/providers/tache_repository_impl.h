#pragma once

#include "domain/core/interfaces/tache_repository.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/tache_schema.h"

namespace zelvora {

// The planning tasks: the frame, with the creator stamped on insert.
class TacheRepositoryImpl final
    : public TacheRepository,
      public RepositoryFrame<Tache, &SynchronisationSmartRepository::syncTacheSchema, TacheQuery> {
 public:
  QCoro::Task<std::int64_t> insertTache(Tache& tache) override;
  QCoro::Task<std::int64_t> updateTache(Tache& tache) override;
  QCoro::Task<bool> deleteTache(Tache& tache) override;
  QCoro::Task<std::vector<Tache>> findAllTaches() override;
  QCoro::Task<std::vector<Tache>> findAllTacheByEmployeAccountId(
      std::int64_t employeAccountId) override;
  QCoro::Task<> sync(std::int64_t id) override;
};

}  // namespace zelvora
