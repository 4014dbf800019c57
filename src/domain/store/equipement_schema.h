#pragma once

#include <cstdint>

#include "domain/models/equipement.h"
#include "domain/store/codec_names.h"
#include "domain/store/query_ops.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(Equipement, equipement)
ZELVORA_EMBEDDED_CODEC_NAMES(EquipementEmbedded, equipementEmbedded)

// Products and services of every structure, under their `id`.
const objectdb::CollectionSchema& EquipementSchema();
// The item line that invoices, quotes, orders and tasks keep of a product or service.
const objectdb::EmbeddedSchema& EquipementEmbeddedSchema();

class EquipementQuery : public store::QueryOps<Equipement, EquipementQuery> {
 public:
  using QueryOps::QueryOps;

  // The stored constant name equal to the type's, letter case counting.
  EquipementQuery equipementTypeEqualTo(EquipementType type) const;
  EquipementQuery fourniseurIdEqualTo(std::int64_t fourniseurId) const;
};

// The Equipement collection as a query.
inline EquipementQuery equipements(objectdb::ObjectDb& db) {
  return store::collectionQuery<EquipementQuery, Equipement>(db);
}

}  // namespace zelvora
