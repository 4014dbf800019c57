/*
 * Generates the codec functions for products and services and for the item lines kept in other
 * records, hands out their schemas, each built once on first use, and defines the query conditions
 * on type and supplier. The conditions return a query rather than changing the one they are called
 * on, so they can be chained.
 */
#include "domain/store/equipement_schema.h"

#include "domain/store/indexes.h"
#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(Equipement, equipement)
ZELVORA_EMBEDDED_CODEC_DEFINITIONS(EquipementEmbedded, equipementEmbedded)

const objectdb::CollectionSchema& EquipementSchema() {
  // Products sharing a bar code are allowed; the hash keeps letter case.
  static const objectdb::CollectionSchema schema = store::collectionSchema<Equipement>(
      {store::structureIdIndex(), objectdb::IndexSchema{.name = "codeBar",
                                                        .property = "codeBar",
                                                        .type = objectdb::IndexType::Hash,
                                                        .unique = false,
                                                        .caseSensitive = true}});
  return schema;
}

const objectdb::EmbeddedSchema& EquipementEmbeddedSchema() {
  static const objectdb::EmbeddedSchema schema = store::embeddedSchema<EquipementEmbedded>();
  return schema;
}

EquipementQuery EquipementQuery::equipementTypeEqualTo(EquipementType type) const {
  // The enum is compared as its name, not its number, so reordering the constants is harmless
  // while renaming one would miss records already stored.
  return filter(objectdb::Filter::equalTo("equipementType", enumName(type)));
}

EquipementQuery EquipementQuery::fourniseurIdEqualTo(std::int64_t fourniseurId) const {
  return filter(objectdb::Filter::equalTo("fourniseurId", fourniseurId));
}

}  // namespace zelvora
