// A local database of the application's collections, set up as a signed-in
// structure without a network would have it, with the accounting services
// over it. Shared by the dashboard and export benchmarks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/config/http_client.h"
#include "core/service_locator.h"
#include "domain/models/facture.h"
#include "domain/providers/session_state.h"
#include "domain/providers/synchronisation_smart_repository_impl.h"
#include "domain/store/local_database.h"
#include "infrastructure/dal/services/comptabilite_services.h"
#include "platform/network/switchable_connectivity_probe.h"

namespace zelvora::bench {

// An invoice of five lines, created at `createAt` and changed up to 5,000 s
// later: its client, amounts and status vary with `i`, one in seven is
// deleted, one in eleven open ones owes less than half a cent.
inline Facture sampleInvoice(std::int64_t id, int i, std::int64_t structure, DateTime createAt) {
  Facture f;
  f.id = id;
  f.structureId = structure;
  f.reference = "FAC" + std::to_string(1000000 + i);
  f.client = std::make_shared<ClientEmbedded>(
      ClientEmbedded{.id = 500 + i % 977, .nomComplet = "Client " + std::to_string(i % 977)});
  f.createAt = createAt;
  f.updateAt = f.createAt->addSeconds(i % 5000);
  if (i % 7 == 3) f.deleteAt = f.updateAt;
  f.factureStatus = static_cast<FactureStatus>(i % 3);
  f.montantTotal = 1000.0 + i % 5000 * 1.25;
  f.resteApayer = f.factureStatus == FactureStatus::PAYE ? 0.0 : (i % 11 == 0 ? 0.004 : 500.0);
  f.montantMainOeuvre = i % 4 ? 200.0 : 0.0;
  f.montantMargeMateriel = 50.5;
  f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  for (int k = 0; k < 5; ++k) {
    f.equipements->push_back(std::make_shared<EquipementEmbedded>(EquipementEmbedded{
        .id = 70 + (i + k) % 300, .name = "Article " + std::to_string((i + k) % 300),
        .qteSelectionne = k + 1, .prix = 2.5 * k + 1}));
  }
  return f;
}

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
