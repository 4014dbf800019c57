/*
 * Declares the Presence schema and a typed query over its collection. A query starts from
 * presences(db), is narrowed by chained filters that each return a new PresenceQuery, and runs at
 * a call such as findAll.
 */
#pragma once

#include <cstdint>

#include "domain/models/presence.h"
#include "domain/store/codec_names.h"
#include "domain/store/query_ops.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(Presence, presence)

// Daily attendance records, under their `id`.
const objectdb::CollectionSchema& PresenceSchema();

class PresenceQuery : public store::QueryOps<Presence, PresenceQuery> {
 public:
  using QueryOps::QueryOps;

  PresenceQuery userAccountIdEqualTo(std::int64_t userAccountId) const {
    return filter(objectdb::Filter::equalTo("userAccountId", objectdb::QueryValue(userAccountId)));
  }
  // Unlike userAccountId, dayId has no index of its own in PresenceSchema.
  PresenceQuery dayIdEqualTo(std::int64_t dayId) const {
    return filter(objectdb::Filter::equalTo("dayId", objectdb::QueryValue(dayId)));
  }
};

// The Presence collection as a query.
inline PresenceQuery presences(objectdb::ObjectDb& db) {
  return store::collectionQuery<PresenceQuery, Presence>(db);
}

}  // namespace zelvora
