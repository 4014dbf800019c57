#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/config/http_client.h"
#include "domain/core/interfaces/synchronisation_smart_repository.h"
#include "domain/providers/collection_exchange.h"
#include "platform/objectdb/object_db.h"

namespace zelvora {

// The per-record synchroniser: one push and pull operation per collection over
// the quiet HTTP client. One instance is shared by every repository.
class SynchronisationSmartRepositoryImpl final : public SynchronisationSmartRepository {
 public:
  explicit SynchronisationSmartRepositoryImpl(std::shared_ptr<objectdb::ObjectDb> database,
                                              std::shared_ptr<HttpClient> client = quietClient());

  // The process-wide quiet client, never deleted.
  static std::shared_ptr<HttpClient> quietClient();

  QCoro::Task<std::int64_t> syncStructureSchema(std::int64_t id) override;
  QCoro::Task<std::int64_t> syncUserAccountSchema(std::int64_t id) override;
  QCoro::Task<std::int64_t> syncClientSchema(std::int64_t id) override;
  QCoro::Task<std::int64_t> syncFourniseurSchema(std::int64_t id) override;
  QCoro::Task<std::int64_t> syncPresenceSchema(std::int64_t id) override;
  QCoro::Task<std::int64_t> syncTacheSchema(std::int64_t id) override;
  QCoro::Task<std::int64_t> syncNotesSchema(std::int64_t id) override;
  QCoro::Task<std::int64_t> syncNotificationMessageSchema(std::int64_t id) override;
  QCoro::Task<std::int64_t> syncCategorySchema(std::int64_t id) override;
  QCoro::Task<std::int64_t> syncCatalogueSchema(std::int64_t id) override;
  QCoro::Task<std::int64_t> syncCommandeSchema(std::int64_t id) override;
  QCoro::Task<std::int64_t> syncFactureSchema(std::int64_t id) override;
  QCoro::Task<std::int64_t> syncDepenseSchema(std::int64_t id) override;
  QCoro::Task<std::int64_t> syncEquipementSchema(std::int64_t id) override;
  QCoro::Task<std::int64_t> syncEquipements(std::vector<Equipement> list) override;
  QCoro::Task<std::int64_t> syncServices(std::vector<Equipement> list) override;
  QCoro::Task<std::vector<std::int64_t>> syncManyEquipementSchema(
      std::vector<std::int64_t> ids) override;

  // Every stored service, then every stored product (of every structure,
  // deleted ones too); the sum of both sizes.
  QCoro::Task<std::int64_t> pushEveryEquipement();

  // The wire and its per-collection turns, for the other synchronisers to share.
  const std::shared_ptr<CollectionExchange>& exchange() const { return exchange_; }

  // The open local database.
  const std::shared_ptr<objectdb::ObjectDb> database;

 private:
  template <class R>
  QCoro::Task<std::int64_t> pushStored(const SyncRoute<R>& route, std::int64_t id);

  std::shared_ptr<CollectionExchange> exchange_;
};

}  // namespace zelvora
