#pragma once

#include <cstdint>
#include <optional>

#include "domain/models/tache.h"
#include "domain/store/codec_names.h"
#include "domain/store/query_ops.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(Tache, tache)

// Tasks of every structure's planning, under their `id`.
const objectdb::CollectionSchema& TacheSchema();

class TacheQuery : public store::QueryOps<Tache, TacheQuery> {
 public:
  using QueryOps::QueryOps;

  TacheQuery employeAccountIdEqualTo(std::int64_t accountId) const;
  // Null finds the tasks without a creator.
  TacheQuery createAccountIdEqualTo(std::optional<std::int64_t> accountId) const;
  // One group: assigned to employeAccountId OR created by createAccountId,
  // joined to the rest by AND.
  TacheQuery employeOrCreateAccountIdEqualTo(std::int64_t employeAccountId,
                                             std::optional<std::int64_t> createAccountId) const;
};

// The Tache collection as a query.
inline TacheQuery taches(objectdb::ObjectDb& db) {
  return store::collectionQuery<TacheQuery, Tache>(db);
}

}  // namespace zelvora
