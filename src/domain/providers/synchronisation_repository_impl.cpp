#include "domain/providers/synchronisation_repository_impl.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/async_gate.h"
#include "core/error_text.h"
#include "core/log.h"
#include "domain/providers/collections.h"
#include "domain/providers/pending_changes.h"
#include "domain/providers/repository_frame.h"

namespace zelvora {

SynchronisationRepositoryImpl::SynchronisationRepositoryImpl(
    std::shared_ptr<objectdb::ObjectDb> database,
    std::shared_ptr<SynchronisationSmartRepository> smart)
    : database(std::move(database)), smart_(std::move(smart)) {}

QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::syncStep(std::string_view className) {
  const std::shared_ptr<SynchronisationSmartRepository> smart = smart_;
  logLine("synchronisation0001 ===> " + std::string(collectionOf(className).operation));
  co_return co_await smart->syncEveryStored(className);
}

template <class Steps>
QCoro::Task<FullSyncReport> SynchronisationRepositoryImpl::run(Steps steps,
                                                               SyncProgress progress) {
  const std::shared_ptr<objectdb::ObjectDb> db = database;
  // Measured once, before the first push; a failure here fails the whole run.
  const auto total = static_cast<double>(
      db->read([&](const objectdb::Txn& txn) { return db->sizeInBytes(txn); }));
  if (progress) progress(0.0);
  // Each step's pull is its collection's pull for the session: reads that ask meanwhile wait
  // for the run instead of pulling again. The gates open once the run has ended, however it
  // ends, so that what those reads lead to (a record made, a push) comes after the report.
  struct Claims {
    std::vector<std::shared_ptr<AsyncGate>> gates;
    ~Claims() {
      for (const auto& gate : gates) {
        if (gate) gate->open();
      }
    }
  } claims;
  for (const CollectionEntry* step : steps) {
    claims.gates.push_back(claimSessionPull(step->className));
  }
  FullSyncReport report;
  for (const CollectionEntry* step : steps) {
    try {
      const std::int64_t size = co_await syncStep(step->className);
      if (progress) progress(total > 0 ? static_cast<double>(size) * 100.0 / total : 0.0);
    } catch (const std::exception& e) {
      logError(errorText(e));
      report.failedSteps.emplace_back(step->operation);
    }
  }
  // The collections whose local changes the backend must accept.
  db->read([&](const objectdb::Txn& txn) {
    for (const CollectionEntry& collection : collections()) {
      if (!collection.syncEveryStored) continue;
      if (!PendingChanges::of(txn, collection.className).empty()) {
        report.pendingCollections.emplace_back(collection.className);
      }
    }
  });
  co_return report;
}

QCoro::Task<FullSyncReport> SynchronisationRepositoryImpl::syncAll(SyncProgress progress) {
  std::vector<const CollectionEntry*> steps;
  for (const CollectionEntry& collection : collections()) {
    if (collection.syncEveryStored) steps.push_back(&collection);
  }
  co_return co_await run(std::move(steps), std::move(progress));
}

QCoro::Task<FullSyncReport> SynchronisationRepositoryImpl::syncMin(SyncProgress progress) {
  const std::array steps{&collectionOf("Structure"), &collectionOf("UserAccount")};
  co_return co_await run(steps, std::move(progress));
}

}  // namespace zelvora
