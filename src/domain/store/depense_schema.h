#pragma once

#include <cstdint>

#include "domain/models/depense.h"
#include "domain/store/codec_names.h"
#include "domain/store/query_ops.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(Depense, depense)

// Expenses and expense requests of every structure, under their `id`.
const objectdb::CollectionSchema& DepenseSchema();

class DepenseQuery : public store::QueryOps<Depense, DepenseQuery> {
 public:
  using QueryOps::QueryOps;

  // Both ends included; a record without `createAt` never matches.
  DepenseQuery createAtBetween(const DateTime& lower, const DateTime& upper) const;
  // The stored constant name equal to the state's, letter case counting.
  DepenseQuery depenseStateEqualTo(DemandeDepenseState state) const;
  DepenseQuery neededByAccountIdEqualTo(std::int64_t accountId) const;
  DepenseQuery commandeIdEqualTo(std::int64_t commandeId) const;
};

// The Depense collection as a query.
inline DepenseQuery depenses(objectdb::ObjectDb& db) {
  return store::collectionQuery<DepenseQuery, Depense>(db);
}

}  // namespace zelvora
