#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/config/http_client.h"
#include "domain/core/interfaces/synchronisation_smart_repository.h"
#include "domain/providers/collection_exchange.h"
#include "platform/objectdb/object_db.h"

namespace zelvora {

// The per-record synchroniser: the push and pull of each collection of the
// collection table over the quiet HTTP client, and the full synchronisation's
// steps over the same wire. One instance is shared by every repository. When
// a request succeeds while changes are owed to the backend (left unsent
// offline, or on a route that failed and whose wait is over), they are sent
// once (`sendEveryPending`), whichever collection answered.
class SynchronisationSmartRepositoryImpl final : public SynchronisationSmartRepository {
 public:
  explicit SynchronisationSmartRepositoryImpl(std::shared_ptr<objectdb::ObjectDb> database,
                                              std::shared_ptr<HttpClient> client = quietClient());

  // The process-wide quiet client, never deleted.
  static std::shared_ptr<HttpClient> quietClient();

  Size sync(std::string_view className, std::int64_t id) override;
  Size syncEveryStored(std::string_view className) override;
  Size syncEquipements(std::vector<Equipement> list) override;
  Size syncServices(std::vector<Equipement> list) override;
  QCoro::Task<std::vector<std::int64_t>> syncManyEquipementSchema(
      std::vector<std::int64_t> ids) override;
  void unreachable() override { exchange_->unreachable(); }

  // The push and pull of every collection of `retry` that has pending
  // changes, one after the other; a failing step is logged and the next one
  // runs.
  static QCoro::Task<> sendEveryPending(std::shared_ptr<CollectionExchange> exchange,
                                        CollectionExchange::Retry retry);

  // The wire and its per-collection turns.
  const std::shared_ptr<CollectionExchange>& exchange() const { return exchange_; }

  // The open local database.
  const std::shared_ptr<objectdb::ObjectDb> database;

 private:
  std::shared_ptr<CollectionExchange> exchange_;
};

}  // namespace zelvora
