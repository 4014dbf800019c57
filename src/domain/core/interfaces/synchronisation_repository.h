#pragma once

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

// The bulk synchroniser: each operation pushes the local changes of one
// collection the backend has not accepted (of every structure, deleted ones
// too; a record only pulled is never pushed back), stores what the backend
// answers and returns the collection's size in bytes. Each fails on a failed
// request, a reply that is not a list or a database error.
class SynchronisationRepository {
 public:
  using Size = QCoro::Task<std::int64_t>;

  virtual ~SynchronisationRepository() = default;

  // The step of the collection of the record type named (its class name),
  // its log line first.
  virtual Size syncStep(std::string_view className) = 0;

  Size syncCatalogueSchema() { return syncStep("Catalogue"); }
  Size syncClientSchema() { return syncStep("Client"); }
  Size syncNotificationMessageSchema() { return syncStep("NotificationMessage"); }
  Size syncTacheSchema() { return syncStep("Tache"); }
  Size syncDepenseSchema() { return syncStep("Depense"); }
  Size syncDevisSchema() { return syncStep("Devis"); }
  Size syncStructureSchema() { return syncStep("Structure"); }
  Size syncUserAccountSchema() { return syncStep("UserAccount"); }
  // Services first, then products; the sum of both sizes.
  Size syncEquipementSchema() { return syncStep("Equipement"); }
  Size syncFactureSchema() { return syncStep("Facture"); }
  Size syncCommandeSchema() { return syncStep("Commande"); }
  Size syncDocumentLieeSchema() { return syncStep("DocumentLiee"); }
  Size syncMesureSchema() { return syncStep("Mesure"); }
  Size syncFourniseurSchema() { return syncStep("Fourniseur"); }
  Size syncCategorySchema() { return syncStep("Category"); }
  Size syncNotesSchema() { return syncStep("Notes"); }
  Size syncPresenceSchema() { return syncStep("Presence"); }
  Size syncSiteConfigSchema() { return syncStep("SiteConfig"); }

  // Every step in order (all collections), then the minimal run (structures,
  // then user accounts). Progress: 0.0 first, then after each step that
  // succeeded its collection's share of the database as it was at the start,
  // in percent. A failed step is logged and the next one runs.
  virtual QCoro::Task<FullSyncReport> syncAll(SyncProgress progress) = 0;
  virtual QCoro::Task<FullSyncReport> syncMin(SyncProgress progress) = 0;
};

}  // namespace zelvora
