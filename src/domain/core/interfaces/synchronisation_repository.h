#pragma once

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zelvora {

// How a full synchronisation ended.
struct FullSyncReport {
  // The steps that failed, by name, in order.
  std::vector<std::string> failedSteps;
  // The collections still holding local changes the backend has not accepted.
  std::vector<std::string> pendingCollections;

  bool ok() const { return failedSteps.empty() && pendingCollections.empty(); }
};

using SyncProgress = std::function<void(double)>;

// The bulk synchroniser: each operation pushes every stored record of one
// collection (of every structure, deleted ones too), stores what the backend
// answers and returns the collection's size in bytes. Each fails on a failed
// request, a reply that is not a list or a database error.
class SynchronisationRepository {
 public:
  virtual ~SynchronisationRepository() = default;

  virtual QCoro::Task<std::int64_t> syncCatalogueSchema() = 0;
  virtual QCoro::Task<std::int64_t> syncClientSchema() = 0;
  virtual QCoro::Task<std::int64_t> syncNotificationMessageSchema() = 0;
  virtual QCoro::Task<std::int64_t> syncTacheSchema() = 0;
  virtual QCoro::Task<std::int64_t> syncDepenseSchema() = 0;
  virtual QCoro::Task<std::int64_t> syncDevisSchema() = 0;
  virtual QCoro::Task<std::int64_t> syncStructureSchema() = 0;
  virtual QCoro::Task<std::int64_t> syncUserAccountSchema() = 0;
  // Services first, then products; the sum of both sizes.
  virtual QCoro::Task<std::int64_t> syncEquipementSchema() = 0;
  virtual QCoro::Task<std::int64_t> syncFactureSchema() = 0;
  virtual QCoro::Task<std::int64_t> syncCommandeSchema() = 0;
  virtual QCoro::Task<std::int64_t> syncDocumentLieeSchema() = 0;
  virtual QCoro::Task<std::int64_t> syncMesureSchema() = 0;
  virtual QCoro::Task<std::int64_t> syncFourniseurSchema() = 0;
  virtual QCoro::Task<std::int64_t> syncCategorySchema() = 0;
  virtual QCoro::Task<std::int64_t> syncNotesSchema() = 0;
  virtual QCoro::Task<std::int64_t> syncPresenceSchema() = 0;
  virtual QCoro::Task<std::int64_t> syncSiteConfigSchema() = 0;

  // Every step in order (all collections), then the minimal run (structures,
  // then user accounts). Progress: 0.0 first, then after each step that
  // succeeded its collection's share of the database as it was at the start,
  // in percent. A failed step is logged and the next one runs.
  virtual QCoro::Task<FullSyncReport> syncAll(SyncProgress progress) = 0;
  virtual QCoro::Task<FullSyncReport> syncMin(SyncProgress progress) = 0;
};

}  // namespace zelvora
