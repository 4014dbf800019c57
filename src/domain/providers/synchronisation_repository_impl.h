#pragma once

#include <memory>
#include <string_view>

#include "domain/core/interfaces/synchronisation_repository.h"
#include "domain/core/interfaces/synchronisation_smart_repository.h"
#include "platform/objectdb/object_db.h"

namespace zelvora {

// The full synchronisation: the steps of the collection table, each over the
// per-record synchroniser's wire, so that a collection's push waits for the
// per-record pushes already under way and settles the pending changes it
// carries.
class SynchronisationRepositoryImpl final : public SynchronisationRepository {
 public:
  SynchronisationRepositoryImpl(std::shared_ptr<objectdb::ObjectDb> database,
                                std::shared_ptr<SynchronisationSmartRepository> smart);

  QCoro::Task<std::int64_t> syncStep(std::string_view className) override;
  QCoro::Task<FullSyncReport> syncAll(SyncProgress progress) override;
  QCoro::Task<FullSyncReport> syncMin(SyncProgress progress) override;

  // The open local database.
  const std::shared_ptr<objectdb::ObjectDb> database;

 private:
  template <class Steps>
  QCoro::Task<FullSyncReport> run(Steps steps, SyncProgress progress);

  std::shared_ptr<SynchronisationSmartRepository> smart_;
};

}  // namespace zelvora
