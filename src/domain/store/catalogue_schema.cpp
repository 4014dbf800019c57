/*
 * Generates the codec functions for catalogue entries and their embedded copies, and hands out a
 * schema for each. A schema is a function-local static, so it is built on the first call, once
 * even with several threads, and later calls return the same object.
 */
#include "domain/store/catalogue_schema.h"

#include "domain/store/indexes.h"
#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(Catalogue, catalogue)
ZELVORA_EMBEDDED_CODEC_DEFINITIONS(CatalogueEmbedded, catalogueEmbedded)

const objectdb::CollectionSchema& CatalogueSchema() {
  static const objectdb::CollectionSchema schema = store::collectionSchema<Catalogue>(
      {store::structureIdIndex(), objectdb::IndexSchema{.name = "isPublic",
                                                        .property = "isPublic",
                                                        .type = objectdb::IndexType::Value,
                                                        .unique = false,
                                                        .caseSensitive = false}});
  return schema;
}

const objectdb::EmbeddedSchema& CatalogueEmbeddedSchema() {
  static const objectdb::EmbeddedSchema schema = store::embeddedSchema<CatalogueEmbedded>();
  return schema;
}

CatalogueQuery CatalogueQuery::isPublicEqualTo(bool isPublic) const {
  // Filter and index name the property by the same string, so a rename has to change both.
  return filter(objectdb::Filter::equalTo("isPublic", isPublic));
}

}  // namespace zelvora
