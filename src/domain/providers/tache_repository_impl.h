#pragma once

#include "domain/core/interfaces/tache_repository.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/tache_schema.h"

namespace zelvora {

// The planning tasks: the frame, with the creator stamped on insert.
class TacheRepositoryImpl final : public RepositoryFrame<TacheRepository, TacheQuery> {
 public:
  QCoro::Task<std::vector<Tache>> findAllTaches(Reading reading = Reading::AfterPull) override;
  QCoro::Task<std::vector<Tache>> findAllTacheByEmployeAccountId(
      std::int64_t employeAccountId, Reading reading = Reading::AfterPull) override;

 protected:
  QCoro::Task<std::int64_t> insert(Tache& tache) override;
};

}  // namespace zelvora
