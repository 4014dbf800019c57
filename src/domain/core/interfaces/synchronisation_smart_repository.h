#pragma once

#include <QCoroTask>
#include <cstdint>
#include <string_view>
#include <vector>

#include "domain/models/equipement.h"

namespace zelvora {

// Push and pull of one collection with the backend: each operation pushes the
// stored record with the given id (none for 0) and stores the collection the
// backend answers with. Each returns the collection's size in bytes after the
// reply is stored, and fails on a failed request, a reply that is not a list
// or a database error.
class SynchronisationSmartRepository {
 public:
  using Size = QCoro::Task<std::int64_t>;

  virtual ~SynchronisationSmartRepository() = default;

  // The operation of the collection of the record type named (its class name).
  virtual Size sync(std::string_view className, std::int64_t id) = 0;
  // The collection's step of the full synchronisation: its local changes the
  // backend has not accepted, of every structure, deleted ones too, pushed
  // and the collection pulled; a record only pulled is never pushed back.
  virtual Size syncEveryStored(std::string_view className) = 0;
  // A push was left unsent because the backend could not be reached: the
  // next exchange that succeeds sends every collection's pending changes once.
  virtual void unreachable() {}

  Size syncStructureSchema(std::int64_t id) { return sync("Structure", id); }
  Size syncUserAccountSchema(std::int64_t id) { return sync("UserAccount", id); }
  Size syncClientSchema(std::int64_t id) { return sync("Client", id); }
  Size syncFourniseurSchema(std::int64_t id) { return sync("Fourniseur", id); }
  Size syncPresenceSchema(std::int64_t id) { return sync("Presence", id); }
  Size syncTacheSchema(std::int64_t id) { return sync("Tache", id); }
  Size syncNotesSchema(std::int64_t id) { return sync("Notes", id); }
  Size syncNotificationMessageSchema(std::int64_t id) { return sync("NotificationMessage", id); }
  Size syncCategorySchema(std::int64_t id) { return sync("Category", id); }
  Size syncCatalogueSchema(std::int64_t id) { return sync("Catalogue", id); }
  Size syncCommandeSchema(std::int64_t id) { return sync("Commande", id); }
  Size syncFactureSchema(std::int64_t id) { return sync("Facture", id); }
  Size syncDepenseSchema(std::int64_t id) { return sync("Depense", id); }
  // Services of the id to "/api/sync/services", then products to
  // "/api/sync/equipements"; returns the sum of the two sizes.
  Size syncEquipementSchema(std::int64_t id) { return sync("Equipement", id); }

  // The given products, or services, as they are (no selected quantity), each
  // by the route of its kind; with none, a pull of the route named.
  virtual Size syncEquipements(std::vector<Equipement> list) = 0;
  virtual Size syncServices(std::vector<Equipement> list) = 0;
  // The stored products and services of the ids, whatever their type, each by
  // the route of its kind (services to "/api/sync/services", the others to
  // "/api/sync/equipements"); returns the ids the reply's records were stored under.
  virtual QCoro::Task<std::vector<std::int64_t>> syncManyEquipementSchema(
      std::vector<std::int64_t> ids) = 0;
};

}  // namespace zelvora
