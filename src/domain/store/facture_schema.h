#pragma once

#include <cstdint>
#include <initializer_list>

#include "domain/models/facture.h"
#include "domain/store/codec_names.h"
#include "domain/store/query_ops.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(Facture, facture)
ZELVORA_EMBEDDED_CODEC_NAMES(PayementHistorieEmbedded, payementHistorieEmbedded)

// Invoices and cash receipts of every structure, under their `id`.
const objectdb::CollectionSchema& FactureSchema();
// One payment entry of an invoice.
const objectdb::EmbeddedSchema& PayementHistorieEmbeddedSchema();

class FactureQuery : public store::QueryOps<Facture, FactureQuery> {
 public:
  using QueryOps::QueryOps;

  FactureQuery vendeurIdEqualTo(std::int64_t vendeurId) const;
  // Both ends included; a record without `createAt` never matches.
  FactureQuery createAtBetween(const DateTime& lower, const DateTime& upper) const;
  // The stored constant name equal to the status's, letter case counting.
  FactureQuery factureStatusEqualTo(FactureStatus status) const;
  // One group: the status is any of these (OR), joined to the rest by AND.
  FactureQuery factureStatusAnyOf(std::initializer_list<FactureStatus> statuses) const;
};

// The Facture collection as a query.
inline FactureQuery factures(objectdb::ObjectDb& db) {
  return store::collectionQuery<FactureQuery, Facture>(db);
}

}  // namespace zelvora
