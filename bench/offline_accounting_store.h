// A local database of the application's collections, set up as a signed-in
// structure without a network would have it, with the accounting services
// over it. Shared by the dashboard and export benchmarks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "core/config/http_client.h"
#include "core/service_locator.h"
#include "domain/providers/session_state.h"
#include "domain/providers/synchronisation_smart_repository_impl.h"
#include "domain/store/local_database.h"
#include "infrastructure/dal/services/comptabilite_services.h"
#include "platform/network/switchable_connectivity_probe.h"

namespace zelvora::bench {

inline std::shared_ptr<objectdb::ObjectDb> openOfflineAccountingStore(
    const std::filesystem::path& directory, std::size_t maxSizeMiB, std::int64_t structureId) {
  objectdb::ObjectDb::Options o;
  o.directory = directory;
  o.name = "bench";
  o.maxSizeMiB = maxSizeMiB;
  auto db = std::shared_ptr<objectdb::ObjectDb>(
      objectdb::ObjectDb::open(o, store::localDatabaseSchemas()));
  ServiceLocator& locator = ServiceLocator::instance();
  locator.put(db);
  locator.put<ConnectivityProbe>(std::make_shared<SwitchableConnectivityProbe>(false));
  locator.put<SynchronisationSmartRepository>(
      std::make_shared<SynchronisationSmartRepositoryImpl>(db, std::make_shared<HttpClient>()));
  SessionState::shared()->updateSessionStructureInfo(Structure{.id = structureId});
  return db;
}

}  // namespace zelvora::bench
