#pragma once

#include <QCoroTask>
#include <cstdint>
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
  virtual ~SynchronisationSmartRepository() = default;

  virtual QCoro::Task<std::int64_t> syncStructureSchema(std::int64_t id) = 0;
  virtual QCoro::Task<std::int64_t> syncUserAccountSchema(std::int64_t id) = 0;
  virtual QCoro::Task<std::int64_t> syncClientSchema(std::int64_t id) = 0;
  virtual QCoro::Task<std::int64_t> syncFourniseurSchema(std::int64_t id) = 0;
  virtual QCoro::Task<std::int64_t> syncPresenceSchema(std::int64_t id) = 0;
  virtual QCoro::Task<std::int64_t> syncTacheSchema(std::int64_t id) = 0;
  virtual QCoro::Task<std::int64_t> syncNotesSchema(std::int64_t id) = 0;
  virtual QCoro::Task<std::int64_t> syncNotificationMessageSchema(std::int64_t id) = 0;
  virtual QCoro::Task<std::int64_t> syncCategorySchema(std::int64_t id) = 0;
  virtual QCoro::Task<std::int64_t> syncCatalogueSchema(std::int64_t id) = 0;
  virtual QCoro::Task<std::int64_t> syncCommandeSchema(std::int64_t id) = 0;
  virtual QCoro::Task<std::int64_t> syncFactureSchema(std::int64_t id) = 0;
  virtual QCoro::Task<std::int64_t> syncDepenseSchema(std::int64_t id) = 0;

  // Services of the id to "/api/sync/services", then products to
  // "/api/sync/equipements"; returns the sum of the two sizes.
  virtual QCoro::Task<std::int64_t> syncEquipementSchema(std::int64_t id) = 0;
  // The given products, or services, as they are (no selected quantity).
  virtual QCoro::Task<std::int64_t> syncEquipements(std::vector<Equipement> list) = 0;
  virtual QCoro::Task<std::int64_t> syncServices(std::vector<Equipement> list) = 0;
  // The stored products and services of the ids, whatever their type, to
  // "/api/sync/equipements"; returns the ids the reply's records were stored under.
  virtual QCoro::Task<std::vector<std::int64_t>> syncManyEquipementSchema(
      std::vector<std::int64_t> ids) = 0;
};

}  // namespace zelvora
