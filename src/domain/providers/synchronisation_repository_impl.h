#pragma once

#include <memory>

#include "domain/core/interfaces/synchronisation_repository.h"
#include "domain/providers/synchronisation_smart_repository_impl.h"
#include "platform/objectdb/object_db.h"

namespace zelvora {

// The full synchronisation over the per-record synchroniser's wire, so that
// each collection's push waits for the per-record pushes already under way
// and settles the pending changes it carries.
class SynchronisationRepositoryImpl final : public SynchronisationRepository {
 public:
  explicit SynchronisationRepositoryImpl(std::shared_ptr<SynchronisationSmartRepositoryImpl> smart);

  QCoro::Task<std::int64_t> syncCatalogueSchema() override;
  QCoro::Task<std::int64_t> syncClientSchema() override;
  QCoro::Task<std::int64_t> syncNotificationMessageSchema() override;
  QCoro::Task<std::int64_t> syncTacheSchema() override;
  QCoro::Task<std::int64_t> syncDepenseSchema() override;
  QCoro::Task<std::int64_t> syncDevisSchema() override;
  QCoro::Task<std::int64_t> syncStructureSchema() override;
  QCoro::Task<std::int64_t> syncUserAccountSchema() override;
  QCoro::Task<std::int64_t> syncEquipementSchema() override;
  QCoro::Task<std::int64_t> syncFactureSchema() override;
  QCoro::Task<std::int64_t> syncCommandeSchema() override;
  QCoro::Task<std::int64_t> syncDocumentLieeSchema() override;
  QCoro::Task<std::int64_t> syncMesureSchema() override;
  QCoro::Task<std::int64_t> syncFourniseurSchema() override;
  QCoro::Task<std::int64_t> syncCategorySchema() override;
  QCoro::Task<std::int64_t> syncNotesSchema() override;
  QCoro::Task<std::int64_t> syncPresenceSchema() override;
  QCoro::Task<std::int64_t> syncSiteConfigSchema() override;

  QCoro::Task<FullSyncReport> syncAll(SyncProgress progress) override;
  QCoro::Task<FullSyncReport> syncMin(SyncProgress progress) override;

  // The open local database.
  const std::shared_ptr<objectdb::ObjectDb> database;

 private:
  using Step = QCoro::Task<std::int64_t> (SynchronisationRepositoryImpl::*)();
  struct StepLine {
    const char* name;
    Step step;
  };
  template <class R>
  QCoro::Task<std::int64_t> pushEvery(const SyncRoute<R>& route, const char* name);
  QCoro::Task<FullSyncReport> run(const StepLine* steps, std::size_t count,
                                  SyncProgress progress);

  std::shared_ptr<SynchronisationSmartRepositoryImpl> smart_;
};

}  // namespace zelvora
